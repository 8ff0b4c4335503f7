// The dark-field panel's slots: one button starts a capture of dark frames
// and, pressed again, ends it early; the camera's progress is shown on the
// panel; the switch turns the correction on and off.
#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "panels/dark_field_panel.h"

void ZxCtrlPanel::onDfcCaptureClicked() {
    ZxDfcPanel* panel = eventTargets().darkField;
    if (!m_camera || !panel) return;
    // False: a capture started. True: a running one was finished (its end
    // resets the text) or none can start without a frame size.
    if (!m_camera->initDfc(panel->getCurrentNums())) panel->setBtnText(g_ml->value("ids_stop"));
}

void ZxCtrlPanel::onDfcCaptureCallback(int step, int total) {
    ZxDfcPanel* panel = eventTargets().darkField;
    if (!m_camera || !panel) return;
    if (total != 0) {
        panel->setProgressInfo(QStringLiteral("%1 / %2").arg(unsigned(step)).arg(unsigned(total)));
        return;
    }
    panel->setProgressInfo(QStringLiteral(" "));
    panel->setBtnText(g_ml->value("ids_capture"));
    const ZxDfc* dfc = m_camera->darkField();
    panel->setCheckBoxEnabled(dfc && dfc->isDfcReady());
}

void ZxCtrlPanel::onDfcEnabled(bool on) {
    if (!m_camera || !m_camera->darkField()) return;
    m_camera->darkField()->enableDfc(on);
}
