// The control panel's panels as the rest of it sees them: the current
// variant of each kind for the event routes, and the object playing each
// role of the wiring table.
#include "camera/camera.h"
#include "camera/ctrl_panel.h"
#include "panels/bitdepth_panel.h"
#include "panels/capture_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exp_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/wb_panel.h"
#include "shell/build_constants.h"
#include "shell/main_window.h"

// Collects the panel pointers as they stand at the moment of the call. The result is a plain copy
// that owns nothing and does not follow a panel replaced later, so take a new one for each use
// instead of keeping it. Assigning to the base class pointers among the targets needs the complete
// panel types, hence the panel headers above.
ZxEventTargets ZxCtrlPanel::eventTargets() const {
    ZxEventTargets targets;
    targets.capture = m_capturePanel;
    targets.exposure = m_expPanel;
    targets.whiteBalance = m_wbPanel;
    targets.color = m_colorPanel;
    targets.power = m_powerPanel;
    targets.frameRate = m_framePanel;
    targets.chroma = m_chromaPanel;
    targets.flip = m_flipPanel;
    targets.sampling = m_samplePanel;
    targets.bitDepth = m_bitdepthPanel;
    targets.histogram = m_histPanel;
    targets.darkField = m_dfcPanel;
    targets.cooling = m_tecPanel;
    targets.misc = m_miscPanel;
    targets.gain = m_gainPanel;
    return targets;
}

// Panel roles are answered from eventTargets, so the wiring and the event routes reach the same
// object for a kind. The result may be null, as for the camera role while no camera is open, and a
// caller has to test it before connecting.
QObject* ZxCtrlPanel::wireObject(ZxWireRole role) const {
    const ZxEventTargets panels = eventTargets();
    switch (role) {
        case ZxWireRole::Camera:
            return m_camera.get();
        case ZxWireRole::Control:
            // The method is const, but a QObject taking part in connections is handed out as
            // non-const.
            return const_cast<ZxCtrlPanel*>(this);
        case ZxWireRole::MainWindow:
            return g_mw;
        case ZxWireRole::Capture:
            return panels.capture;
        case ZxWireRole::Exposure:
            return panels.exposure;
        case ZxWireRole::WhiteBalance:
            return panels.whiteBalance;
        case ZxWireRole::Color:
            return panels.color;
        case ZxWireRole::Power:
            return panels.power;
        case ZxWireRole::FrameRate:
            return panels.frameRate;
        case ZxWireRole::Chroma:
            return panels.chroma;
        case ZxWireRole::Sampling:
            return panels.sampling;
        case ZxWireRole::BitDepth:
            return panels.bitDepth;
        case ZxWireRole::Flip:
            return panels.flip;
        case ZxWireRole::Histogram:
            return panels.histogram;
        case ZxWireRole::Misc:
            return panels.misc;
        case ZxWireRole::Cooling:
            return panels.cooling;
        case ZxWireRole::DarkField:
            return panels.darkField;
        case ZxWireRole::Gain:
            return panels.gain;
    }
    // Reached just for a value outside the listed roles. With no default label, a compiler that
    // checks enum switches can point out a role added without a case.
    return nullptr;
}
