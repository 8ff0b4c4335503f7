// The control panel's panels set up for the open camera: the variants
// chosen, the panels shown as the camera has their parameters, its values
// and ranges pushed in, the panels enabled, the live view's rectangles
// shown by the panels' state; and the panels as the rest of the control
// panel sees them (the event routes' targets, the wiring's roles).
#include "camera/control/ctrl_panel.h"

#include "camera/base/camera.h"
#include "camera/control/ctrl_param_range.h"
#include "camera/control/ctrl_setup_variants.h"
#include "camera/network/zx_ncamera.h"
#include "camera/uvc/zx_scamera.h"
#include "common/build_constants.h"
#include "common/window_host.h"
#include "panels/bitdepth_panel.h"
#include "panels/cam_list_panel.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/n_capture_panel.h"
#include "panels/capture/oem_capture_panel_zavro.h"
#include "panels/capture/trigger_panel.h"
#include "panels/chroma_panel.h"
#include "panels/color_panel.h"
#include "panels/cooling_panel.h"
#include "panels/dark_field_panel.h"
#include "panels/exposure/exp_ll_panel.h"
#include "panels/exposure/exp_n_panel.h"
#include "panels/exposure/exp_panel.h"
#include "panels/flip_panel.h"
#include "panels/frame_panel.h"
#include "panels/gain_panel.h"
#include "panels/hist_panel.h"
#include "panels/misc_panel.h"
#include "panels/power_panel.h"
#include "panels/sample_panel.h"
#include "panels/white_balance/wb_auto_panel.h"
#include "panels/white_balance/wb_panel.h"
#include "panels/white_balance/wb_rgb_panel.h"
#include "panels/white_balance/wb_roi_panel.h"
#include "panels/white_balance/wb_temp_tint_panel.h"
#include "views/video_view.h"

namespace {

// The trigger panel's automatic-exposure box, as enableUI names it.
constexpr int kUiAutoExp = 9;

// Hidden by a call, not merely not yet shown with its parent.
bool explicitlyHidden(const QWidget& widget) {
    // isHidden() is also true of a new widget that has not been shown yet. Qt sets the second flag
    // once show or hide has been called on the widget itself, so the two together mean a
    // deliberate hide.
    return widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace

// Built anew at each call, because chooseVariants can point the capture, exposure, white-balance
// and chroma members at other panels. A copy kept across a set-up would still name the earlier
// variants.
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

// Gives the object that plays a role at the moment of the call, so connections made from it belong
// to the current variants and must be made after chooseVariants. The result can be null, for
// instance for the camera when none is open.
QObject* ZxCtrlPanel::wireObject(ZxWireRole role) const {
    const ZxEventTargets panels = eventTargets();
    switch (role) {
        case ZxWireRole::Camera:
            return m_camera.get();
        case ZxWireRole::Control:
            // The method is const but hands out a plain QObject pointer, so the const has to be
            // cast away; nothing is modified here.
            return const_cast<ZxCtrlPanel*>(this);
        case ZxWireRole::MainWindow:
            return hostWindow();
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
    // Reached only with a value outside the listed roles. The switch has no default, which lets a
    // compiler that warns about unhandled enumerators point out a newly added role.
    return nullptr;
}

// ---- set-up for the open camera -------------------------------------------

void ZxCtrlPanel::reConfigPanels() {
    if (!m_camera) {
        // Without a camera only the dock bar is rebuilt.
        if (g_mw) g_mw->reLayoutActions();
        return;
    }
    // The order matters. The variants come first because the later steps work through the pointers
    // chosen here, and visibility comes next because m_shownPanels is collected from it.
    chooseVariants();
    showSupportedPanels();
    fillResolutionBoxes();
    // The list is rebuilt in the order of m_allPanels. explicitlyHidden is used because
    // isVisible() would be false for every panel as long as the window itself is not on screen.
    m_shownPanels.clear();
    for (ZxPanel* panel : m_allPanels)
        if (!explicitlyHidden(*panel)) m_shownPanels << panel;
    if (g_mw) g_mw->reLayoutActions();
    loadPanelsStatus();
    fitColumnWidth();
    connectSignals();
    reSetParamRange();
}

// Collects the facts choosePanelVariants reads, hides all variants and points the members at the
// chosen ones. It needs an open camera, which reConfigPanels has checked. The chosen capture,
// exposure and white-balance panels are made visible later, by showSupportedPanels.
void ZxCtrlPanel::chooseVariants() {
    const CameraParam& p = m_camera->curParams;
    ZxSetupCamera camera;
    camera.kind = m_camera->camType();
    camera.triggerTime = p.triggerTime.enabled;
    camera.oemPanel = m_oemCapture != nullptr;
    camera.mono = p.mono.enabled;
    // qobject_cast gives null for a camera of another class, so the capability word stays 0 and
    // the extension unit false unless the camera is of the matching type.
    if (auto* network = qobject_cast<ZxNCamera*>(m_camera.get()))
        camera.capabilities = network->deviceRecord().capabilities;
    if (auto* uvc = qobject_cast<ZxSCamera*>(m_camera.get())) camera.extensionUnit = uvc->xuCtrl();

    // All variants are hidden before the choice, since after a change of camera the former variant
    // would otherwise stay on screen beside the new one. The pointers are tested because the OEM
    // panel need not exist.
    ZxPanel* const variants[] = {m_nCapture,  m_triggerCapture, m_oemCapture, m_nExp,
                                 m_llExp,     m_autoWB,         m_tempTintWB, m_rgbWB,
                                 m_rgbModeWB, m_roiWB,          m_chroma,     m_chromaNegative};
    for (ZxPanel* panel : variants)
        if (panel) panel->setVisible(false);

    const ZxPanelVariants chosen = choosePanelVariants(camera);
    // For an unknown kind the members keep their earlier panels. showSupportedPanels then decides
    // again on the capture, exposure and white-balance panels, but it does not touch the chroma
    // panel hidden above.
    if (!chosen.known) return;
    switch (chosen.capture) {
        case ZxCaptureVariant::Oem:
            m_capturePanel = m_oemCapture;
            break;
        case ZxCaptureVariant::Trigger:
            m_capturePanel = m_triggerCapture;
            break;
        case ZxCaptureVariant::Normal:
            m_capturePanel = m_nCapture;
            break;
    }
    // The two arms have different pointer types, so each is cast to the common base to give the
    // conditional a single type.
    m_expPanel = chosen.exposure == ZxExpVariant::LowLight ? static_cast<ZxExpPanel*>(m_llExp)
                                                           : static_cast<ZxExpPanel*>(m_nExp);
    // The array must follow the order of ZxWBVariant, because the enumerator's number is the
    // index: Gains is 2 and picks m_rgbWB, Rect is 4 and picks m_roiWB. A new enumerator needs its
    // panel at the same position.
    ZxWBPanel* const wbVariants[] = {m_tempTintWB, m_autoWB, m_rgbWB, m_rgbModeWB, m_roiWB};
    m_wbPanel = wbVariants[int(chosen.whiteBalance)];
    // Must follow the choice of m_expPanel, or the unit would be set on the previous variant.
    m_expPanel->inMilliseconds = chosen.inMilliseconds;
    // Kept leaves the pointer from the previous set-up alone; the visibility below is applied to
    // that panel all the same.
    if (chosen.chroma != ZxChromaVariant::Kept)
        m_chromaPanel =
            chosen.chroma == ZxChromaVariant::WithNegative ? m_chromaNegative : m_chroma;
    m_chromaPanel->setVisible(chosen.chromaShown);
    m_histPanel->setVisible(chosen.histogramAndDarkFieldShown);
    m_dfcPanel->setVisible(chosen.histogramAndDarkFieldShown);
    if (camera.kind == 1) m_triggerPanel = camera.triggerTime;
}

// Decides visibility only, using the pointers chooseVariants has set. The chroma, histogram and
// dark-field panels are missing here because chooseVariants has already dealt with them.
void ZxCtrlPanel::showSupportedPanels() {
    const CameraParam& p = m_camera->curParams;
    m_camListPanel->setVisible(true);
    m_capturePanel->setVisible(true);
    m_colorPanel->setVisible(true);
    // A trigger camera's capture panel carries the exposure controls.
    m_expPanel->setVisible(!p.triggerTime.enabled);
    m_wbPanel->setVisible(m_camera->isWBSupp());
    // A panel with two controls is shown if either exists: a camera with hFlip but no vFlip still
    // gets the flip panel, and setPanelRanges later disables the control it lacks.
    const std::pair<ZxPanel*, bool> rows[] = {
        {m_samplePanel, p.binSkip.enabled},
        {m_bitdepthPanel, p.bitDepth.enabled},
        {m_miscPanel, p.sharpness.enabled || p.denoise.enabled},
        {m_flipPanel, p.vFlip.enabled || p.hFlip.enabled},
        {m_powerPanel, p.powerFreq.enabled},
        {m_framePanel, p.frameSpeed.enabled},
        {m_tecPanel, p.fanSpeed.enabled || p.tecTarget.enabled},
        {m_gainPanel, p.convGain.enabled},
    };
    for (const auto& row : rows) row.first->setVisible(row.second);
}

// Fills the capture and colour panels directly and leaves the others to setPanelRanges. It needs
// an open camera and the final variants, as the values go to whichever capture panel is current.
void ZxCtrlPanel::reSetParamRange() {
    const CameraParam& p = m_camera->curParams;
    ZxCapturePanel& capture = *m_capturePanel;
    capture.setExpTimeEntry(p.expTimeEntry.enabled);
    capture.enableUI(ZxCapturePanel::UiCapture, true);
    capture.enableUI(ZxCapturePanel::UiRecord, true);
    capture.setPreviewBoxIndex(int(p.previewRes.value));
    capture.setSnapBoxIndex(int(p.snapRes.value));
    capture.setVideoModeOn(true);
    capture.setRecordState(false);
    // The part numbers of the trigger and OEM variants are sent through the base class, whichever
    // variant is current.
    capture.enableUI(ZxTriggerPanel::UiModes, true);
    capture.enableUI(ZxOemCapturePanel_ZAVRO::UiOemControls, true);
    const bool autoExp = p.autoExp.value != 0;
    // The same rule as for the exposure panel in setPanelRanges: the target needs both automatic
    // exposure and an enabled slot. A change to one place belongs in the other too.
    capture.enableUI(ZxTriggerPanel::UiExpTarget, autoExp && p.expTarget.enabled);
    capture.enableUI(ZxTriggerPanel::UiExpTime, p.expTime.enabled);
    capture.enableUI(ZxTriggerPanel::UiGain, p.expGain.enabled);
    capture.enableUI(kUiAutoExp, p.autoExp.enabled);

    int lo = 0, hi = 0;
    // Gives slider positions, not times, so the value below is converted with real2Slider while
    // the label takes the time itself. The same limit goes to setPanelRanges at the end, so both
    // exposure sliders get the same ends.
    m_camera->getExpSliderRange(p.expTime.minimum, exposureLimit(), &lo, &hi);
    capture.setExpTgtValue(int(p.expTarget.value), int(p.expTarget.minimum),
                           int(p.expTarget.maximum));
    capture.setExpTimeValue(m_camera->real2Slider(p.expTime.value), lo, hi);
    capture.setExpTimeLabel(uint(p.expTime.value));
    capture.setExpGainValue(int(p.expGain.value), int(p.expGain.minimum), int(p.expGain.maximum));
    capture.setAutoExp(autoExp);
    capture.setTriggerTimeValue(p.triggerTime.value, long(p.triggerTime.maximum));
    capture.setTriggerNumberValue(int(p.triggerNumber.value), p.triggerNumber.enabled);
    capture.initTriggerSource(uint(p.ioCaps.value), uint(p.ioCaps.enabled));
    capture.setTriggerSourceValue(int(p.triggerSource.value), p.triggerSource.enabled);
    capture.setFocusValue(int(p.focus.value), int(p.focus.minimum), int(p.focus.maximum));
    capture.setLightSourceValue(int(p.lightLevel.value), int(p.lightLevel.minimum),
                                int(p.lightLevel.maximum));
    setColorRanges(p);
    setPanelRanges(eventTargets(), *m_camera, exposureLimit());
}

void ZxCtrlPanel::setColorRanges(const CameraParam& p) {
    ZxColorPanel& color = *m_colorPanel;
    color.enableHue(p.hue.enabled);
    color.enableSat(p.saturation.enabled);
    color.enableBri(p.brightness.enabled);
    color.enableCont(p.contrast.enabled);
    color.enableGamma(p.gamma.enabled);
    // Taking the setter as a member pointer keeps value, minimum and maximum from one slot
    // together, in the order the setters expect. The casts to unsigned would wrap a negative
    // number.
    const auto set = [&](void (ZxColorPanel::*setter)(unsigned, unsigned, unsigned),
                         const stParam& slot) {
        (color.*setter)(unsigned(slot.value), unsigned(slot.minimum), unsigned(slot.maximum));
    };
    set(&ZxColorPanel::setHueValue, p.hue);
    set(&ZxColorPanel::setSatValue, p.saturation);
    set(&ZxColorPanel::setBriValue, p.brightness);
    set(&ZxColorPanel::setContValue, p.contrast);
    set(&ZxColorPanel::setGammaValue, p.gamma);
}

// Switches the panels' controls together and remembers the state. It may run without a camera, but
// the panel pointers are used untested and must be set.
void ZxCtrlPanel::enablePanels(bool on) {
    m_panelsEnabled = on;
    ZxCapturePanel& capture = *m_capturePanel;
    // The camera is tested first, so without one this is false and the snapshot resolution stays
    // disabled even when the rest is switched on.
    const bool sameSnap = m_camera && m_camera->sameSnapResolutions();
    const std::pair<int, bool> captureParts[] = {
        {ZxCapturePanel::UiCapture, on},
        {ZxCapturePanel::UiRecord, on},
        {ZxCapturePanel::UiSnapRes, on && sameSnap},
        {ZxCapturePanel::UiPreviewRes, on},
        {ZxTriggerPanel::UiModes, on},
        {kUiAutoExp, on},
        {ZxTriggerPanel::UiExpTarget, on},
        {ZxTriggerPanel::UiExpTime, on},
        {ZxTriggerPanel::UiGain, on},
        {ZxOemCapturePanel_ZAVRO::UiOemControls, on},
    };
    for (const auto& part : captureParts) capture.enableUI(part.first, part.second);
    // The camera list panel is not among these, so this call leaves it as it is. The dark-field
    // panel is set separately below, by another rule.
    ZxPanel* const followers[] = {m_expPanel,      m_wbPanel,     m_colorPanel, m_powerPanel,
                                  m_framePanel,    m_chromaPanel, m_flipPanel,  m_samplePanel,
                                  m_bitdepthPanel, m_histPanel,   m_tecPanel,   m_miscPanel,
                                  m_gainPanel};
    for (ZxPanel* panel : followers) panel->setEnable(on);
    // A dark frame is taken in video mode, camera or not.
    m_dfcPanel->setEnable(!capture.isTriggerMode());
}

// The order must stay that of kPanelStatusKeys, position by position: index 5 is the chroma panel
// here and the chroma key there. The capture, exposure, white-balance and chroma entries are the
// variants in use, so a folded state belongs to the role and not to one variant.
std::array<ZxPanel*, 16> ZxCtrlPanel::statusPanels() const {
    return {m_camListPanel, m_capturePanel, m_expPanel,      m_wbPanel,
            m_colorPanel,   m_chromaPanel,  m_framePanel,    m_flipPanel,
            m_powerPanel,   m_samplePanel,  m_bitdepthPanel, m_histPanel,
            m_dfcPanel,     m_miscPanel,    m_tecPanel,      m_gainPanel};
}

void ZxCtrlPanel::onAuxRectChanged() {
    // The camera test also protects the two visibility methods called below, which use m_camera
    // without testing it.
    if (!m_camera || !g_mw) return;
    QRect exposure, whiteBalance;
    m_camera->getRects(exposure, whiteBalance);
    // Null both when there is no live view and when it is of another type; in either case there is
    // nothing to draw on.
    auto* live = qobject_cast<ZxVideoView*>(g_mw->videoView());
    if (!live) return;
    live->setAuxRect(AuxRectExposure, exposure);
    live->setAuxRect(AuxRectWhiteBalance, whiteBalance);
    live->hideAuxRect(AuxRectExposure, exposureRectHidden());
    live->hideAuxRect(AuxRectWhiteBalance, whiteBalanceRectHidden());
}

// The exposure rectangle is shown only while automatic exposure is on in
// an open panel that carries it (the trigger panel in video mode).
bool ZxCtrlPanel::exposureRectHidden() const {
    // With a trigger panel the capture panel alone gives the answer, and neither isEXPROISupp nor
    // m_expPanel is asked. Unfolded, in video mode and with automatic exposure on, all three tests
    // are false and the rectangle shows; folding the panel is enough to hide it.
    if (m_triggerPanel)
        return m_capturePanel->isCollapse() || m_capturePanel->isTriggerMode() ||
               !m_capturePanel->isAutoExp();
    return !m_camera->isEXPROISupp() || m_expPanel->isCollapse() || !m_expPanel->isAutoExp();
}

bool ZxCtrlPanel::whiteBalanceRectHidden() const {
    // Any one of the four reasons hides the rectangle. The camera's abilities are tested before
    // the panel's state, so the panel is asked only if the camera supports the rectangle.
    return !m_camera->isWBSupp() || !m_camera->isWBROISupp() || m_wbPanel->isCollapse() ||
           !m_wbPanel->isROi();
}
