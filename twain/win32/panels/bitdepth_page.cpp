/*
 * Switches the camera between 8 bits and its deep format with two radio buttons. A click writes
 * the depth and announces it to the panels; Refresh reads it back, so the buttons follow the
 * camera.
 */
#if defined(_WIN32)
#include "twain/win32/panels/bitdepth_page.h"

#include "twain/win32/panels/format_page_shared.h"

namespace vandrel::twain {
namespace {

constexpr int kOwnKind = 1;

}  // namespace

LRESULT CBitdepthPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    controls::SetText(m_hWnd, kRadioEightBits, BitsText(PanelTranslation(), 8));
    controls::SetText(m_hWnd, kRadioDeep, BitsText(PanelTranslation(), 16));
    handled = FALSE;  // the shared start follows
    return 0;
}

LRESULT CBitdepthPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED || (id != kRadioEightBits && id != kRadioDeep)) {
        handled = FALSE;
        return 0;
    }
    ICam* camera = device() ? device()->Camera() : nullptr;
    // Without a camera the click still counts as handled.
    if (!camera) return 0;
    camera->put_BitDepth(id == kRadioDeep ? 1 : 0);
    device()->NotifyPanels(kCodeFormatChanged);
    return 0;
}

void CBitdepthPage::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage::Refresh(code);
    ICam* camera = ActiveFormatCamera(device(), kOwnKind);
    if (code == kCodeCameraOpened) {
        // The deep button's label depends on the model, so it is renewed for each opened camera.
        // The base class then enables the controls and calls this Refresh again with kCodeReread,
        // which sets the checks.
        if (camera) {
            const int32_t maxBits = camera->get_MaxBitDepth();
            controls::SetText(m_hWnd, kRadioDeep,
                              DeepRadioLabel(PanelTranslation(), ModelFlags(*camera), true,
                                             static_cast<unsigned>(maxBits)));
        }
        return CBasePage::Refresh(code);
    }
    if (code != kCodeReread || !camera) return;
    int32_t deep = 0;
    // A failed read leaves the buttons as they were.
    if (FAILED(camera->get_BitDepth(&deep))) return;
    controls::SetCheck(m_hWnd, kRadioEightBits, deep == 0);
    controls::SetCheck(m_hWnd, kRadioDeep, deep != 0);
}

}  // namespace vandrel::twain
#endif
