// The open camera's events and the wiring that carries them: errors and
// warnings go to the main window, the rest into the current panels.
#include <QPointer>
#include <memory>

#include "camera/base/camera.h"
#include "camera/control/ctrl_connections.h"
#include "camera/control/ctrl_event_routes.h"
#include "camera/control/ctrl_panel.h"
#include "camera/control/ctrl_timer_dialog.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "panels/capture/capture_panel.h"
#include "panels/color_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/hist_panel.h"
#include "panels/white_balance/wb_panel.h"

namespace {

// Errors after which the camera stays open: a refused still or quick save
// and the recording's own failures.
bool errorKeepsCameraOpen(int code) {
    // For a code not listed here handleEvent closes the device before it reports the error.
    return code == ErrorCapture || code == ErrorRecordStart || code == ErrorRecordEnded;
}

}  // namespace

void ZxCtrlPanel::handleEvent(eEvent event, int value) {
    switch (event) {
        case EventError:
            // Closing comes before the signal, so receivers of errorOccured already find the
            // camera gone.
            if (!errorKeepsCameraOpen(value)) closeDevice();
            emit errorOccured(static_cast<eErrors>(value));
            return;
        case EventWarning:
            emit warnOccured(static_cast<eWarnings>(value));
            return;
        case EventExpTimeLabel:
            // Both exposure time events share m_lastExpTime, so a time equal to the last one shown
            // redraws nothing.
            if (m_lastExpTime == value) return;
            m_lastExpTime = value;
            showExpTimeLabel(eventTargets(), uint(value));
            return;
        case EventExpTime: {
            // Rounded before the comparison, so small changes within one step are not redrawn:
            // with a step of 1000, 10100 and 10300 both become 10000.
            const long long shown = formatExpTime(value);
            if (m_lastExpTime == shown) return;
            m_lastExpTime = shown;
            if (m_camera)
                showExpTime(eventTargets(), uint(shown), m_camera->real2Slider(shown));
            else
                showExpTimeLabel(eventTargets(), uint(shown));
            return;
        }
        case EventPreviewResChanged:
            curPreviewResChanged();
            return;
        case EventCountdown: {
            // Modal: events queued meanwhile arrive inside its loop.
            auto dialog = std::make_unique<ZxTimerDialog>();
            dialog->startTimer(value);
            dialog->exec();
            return;
        }
        default:
            routeEventToPanels(event, value, eventTargets());
            return;
    }
}

void ZxCtrlPanel::curPreviewResChanged() {
    if (!m_camera) return;
    if (!m_camera->sameSnapResolutions())
        m_capturePanel->setSnapBoxIndex(int(m_camera->curParams.previewRes.value));
    if (!m_histPanel->isCollapse()) installHistCallback(true);
    ZxView* live = liveViewIfCurrent();
    // The rest concerns the live view and is skipped while another kind of view is current.
    if (!live) return;
    if (live->getMManager()) live->resetMManager();
    // The new frame size is set before the fit, so that the view is not fitted to the old one.
    live->setInitSize(m_camera->width(), m_camera->height());
    live->fitWindow();
    if (g_mw) g_mw->updateStatusBar();
    onAuxRectChanged();
}

// The resolver turns each role into the object playing it now, so this has to run after the camera
// and the current panel variants are chosen.
void ZxCtrlPanel::connectSignals() {
    m_wiredRows = connectWireRows([this](ZxWireRole role) { return wireObject(role); });
}

// The roles are looked up again here, so the objects that were wired must still be in place;
// closeDevice calls this before it lets go of the camera.
void ZxCtrlPanel::disConnectSignals() {
    disconnectWireRows([this](ZxWireRole role) { return wireObject(role); });
    m_wiredRows = 0;
}
