/*
 * Gives every white-balance panel the same title bar, and tags its hide signal with the shared
 * panel code 2.
 */
#include "panels/white_balance/wb_panel.h"

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr int kWhiteBalancePanelCode = 2;

}  // namespace

void ZxWBPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/wb.png"), g_ml->value("ids_whitebalance"));
}

void ZxWBPanel::hideStatusChanged() {
    emit wbPanelHideStatusChanged(kWhiteBalancePanelCode);
}
