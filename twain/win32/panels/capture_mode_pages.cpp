/*
 * Turns clicks on four small panels into camera writes and puts the camera's values back into the
 * buttons. OnClicked gets an open camera and a control id from the shared base, and its false
 * result leaves the message unhandled. The panels keep no copy of a setting, so Show asks the
 * camera afresh.
 */
#if defined(_WIN32)
#include "twain/win32/panels/capture_mode_pages.h"

#include "twain/panels/capture_mode_rules.h"

namespace vandrel::twain {
namespace {

constexpr int kColour = 1007;
constexpr int kGray = 1008;
constexpr int kBin = 1320;
constexpr int kSkip = 1321;
constexpr int kHorizontal = 1222;
constexpr int kVertical = 1223;

}  // namespace

bool CModePage::OnClicked(ICam& camera, int id) {
    if (id != kGray && id != kColour) return false;
    camera.put_Chrome(id == kGray ? 1 : 0);
    controls::NotifyPanels(device(), kCodeColourModeChanged);
    return true;
}

void CModePage::Show(ICam& camera) {
    // When the value can't be read, both radios keep their present state. A true value checks 1008
    // and clears 1007.
    if (const auto gray = ReadGrayOutput(camera))
        controls::CheckRadio(m_hWnd, {kColour, kGray}, *gray ? kGray : kColour);
}

bool CSamplePage::OnClicked(ICam& camera, int id) {
    if (id != kBin && id != kSkip) return false;
    camera.put_Mode(id == kSkip ? 1 : 0);
    controls::NotifyPanels(device(), kCodeSamplingChanged);
    return true;
}

void CSamplePage::Show(ICam& camera) {
    if (const auto skip = ReadSkipMode(camera))
        controls::CheckRadio(m_hWnd, {kBin, kSkip}, *skip ? kSkip : kBin);
}

// A flip moves what the preview's rectangles cover, so the preview reads them
// again mirrored by the new flips.
bool CFlipPage::OnClicked(ICam& camera, int id) {
    // Read before the id is known to be a flip's; for another id it is dropped and nothing is
    // written.
    const int32_t on = controls::Checked(m_hWnd, id) ? 1 : 0;
    if (id == kVertical)
        camera.put_VFlip(on);
    else if (id == kHorizontal)
        camera.put_HFlip(on);
    else
        return false;
    // A device that is no camera panel device has no rectangles to read here, and the click still
    // counts as handled.
    if (CameraPanelDevice* cameraDevice = device()->AsCameraPanelDevice())
        cameraDevice->ReadCameraRects();
    return true;
}

void CFlipPage::Show(ICam& camera) {
    const Flips flips = ReadFlips(camera);
    controls::SetChecked(m_hWnd, kVertical, flips.vertical);
    controls::SetChecked(m_hWnd, kHorizontal, flips.horizontal);
}

bool CHzPage::OnClicked(ICam& camera, int id) {
    // The table ties each radio's id to the value the camera takes, so an id outside it falls
    // through to false.
    for (const RadioValue& radio : kHzRadios) {
        if (radio.control != id) continue;
        camera.put_HZ(radio.value);
        controls::NotifyPanels(device(), kCodeAntiFlickerChanged);
        return true;
    }
    return false;
}

void CHzPage::Show(ICam& camera) {
    controls::CheckRadio(m_hWnd, {kHzRadios[0].control, kHzRadios[1].control, kHzRadios[2].control},
                         HzRadioOf(camera));
}

}  // namespace vandrel::twain
#endif
