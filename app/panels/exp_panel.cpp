/*
 * Gives the exposure panel its navigation bar and reports hide-status changes under the panel code
 * 1.
 */
#include "panels/exp_panel.h"

#include "shell/build_constants.h"
#include "shell/map_loader.h"

namespace {

constexpr int kExposurePanelCode = 1;

}  // namespace

void ZxExpPanel::initNavBar() {
    makeNavBar(QStringLiteral(":/images/exposure.png"), g_ml->value("ids_expandgain"));
}

void ZxExpPanel::hideStatusChanged() {
    emit expPanelHideStatusChanged(kExposurePanelCode);
}
