/*
 * Offers a camera's pixel format as three radio buttons and keeps them in step with the camera. A
 * click writes the format option and then notifies the other panels. In the other direction,
 * Refresh relabels the deep and high-dynamic-range buttons when a camera opens, and checks the
 * matching button on a re-read. Both relabelling and checking are skipped when this is not the
 * active format panel.
 */
#if defined(_WIN32)
#include "twain/win32/panels/format3_page.h"

#include "dshow/shared/pixel_formats.h"
#include "twain/win32/panels/format_page_shared.h"

namespace vandrel::twain {
namespace {

constexpr int kOwnKind = 2;

// The camera's first own format; 0 (8-bit) when it reports none.
int32_t FirstDeviceFormat(ICam& camera) {
    int32_t format = 0;
    if (FAILED(camera.get_PixelFormatSupport(0, &format))) return 0;
    return format;
}

// The deepest flagged raw format; none flagged leaves the format as it is.
std::optional<int32_t> DeepFormatOf(ICam& camera) {
    const auto deep = dshow::DeepestRawFormat(ModelFlags(camera), false);
    if (!deep) return std::nullopt;
    return deep->code;
}

}  // namespace

LRESULT CFormat3Page::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    controls::SetText(m_hWnd, kRadioEightBits, BitsText(PanelTranslation(), 8));
    controls::SetText(m_hWnd, kRadioDeep, BitsText(PanelTranslation(), 16));
    handled = FALSE;  // the shared start follows
    return 0;
}

LRESULT CFormat3Page::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED ||
        (id != kRadioEightBits && id != kRadioDeep && id != kRadioHdr)) {
        handled = FALSE;
        return 0;
    }
    ICam* camera = device() ? device()->Camera() : nullptr;
    if (!camera) return 0;
    // Starting at 0 serves the 8-bit button without a branch of its own. The value becomes empty
    // when no deep raw format is flagged; the write is then skipped, but the panels are still
    // notified.
    std::optional<int32_t> format = 0;
    if (id == kRadioDeep) format = DeepFormatOf(*camera);
    if (id == kRadioHdr) format = FirstDeviceFormat(*camera);
    if (format) camera->put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, *format);
    device()->NotifyPanels(kCodeFormatChanged);
    return 0;
}

void CFormat3Page::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage::Refresh(code);
    ICam* camera = ActiveFormatCamera(device(), kOwnKind);
    if (code == kCodeCameraOpened) {
        if (camera) {
            const Translate translate = PanelTranslation();
            controls::SetText(m_hWnd, kRadioDeep,
                              DeepRadioLabel(translate, ModelFlags(*camera), false,
                                             static_cast<unsigned>(camera->get_MaxBitDepth())));
            controls::SetText(m_hWnd, kRadioHdr,
                              HdrRadioLabel(translate, FirstDeviceFormat(*camera)));
        }
        return CBasePage::Refresh(code);
    }
    // The shared handling has already returned for its two codes, so from here a re-read is the
    // one code that does anything.
    if (code != kCodeReread || !camera) return;
    int32_t format = 0;
    if (FAILED(camera->get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format))) format = 0;
    const int checked = Format3RadioOf(format);
    // Each button is set or cleared explicitly, so a previous choice cannot stay checked beside
    // the new one.
    for (const int radio : {kRadioEightBits, kRadioDeep, kRadioHdr})
        controls::SetCheck(m_hWnd, radio, radio == checked);
}

}  // namespace vandrel::twain
#endif
