/*
 * Titles the white-balance panel with an icon and a looked-up caption, and tags its hide signal
 * with code 2.
 */
#include "panels/wb_panel.h"

#include "shell/build_constants.h"
#include "shell/map_loader.h"

namespace {

constexpr int kWhiteBalancePanelCode = 2;

}  // namespace

void ZxWBPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/wb.png"), g_ml->value("ids_whitebalance"));
}

void ZxWBPanel::hideStatusChanged() {
    emit wbPanelHideStatusChanged(kWhiteBalancePanelCode);
}
