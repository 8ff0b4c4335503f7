/*
 * Supplies what the exposure variants share as panels: the navigation bar and the hide-status
 * report, sent with code 1.
 */
#include "panels/exposure/exp_panel.h"

#include "common/build_constants.h"
#include "common/map_loader.h"

namespace {

constexpr int kExposurePanelCode = 1;

}  // namespace

void ZxExpPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/exposure.png"), g_ml->value("ids_expandgain"));
}

void ZxExpPanel::hideStatusChanged() {
    emit expPanelHideStatusChanged(kExposurePanelCode);
}
