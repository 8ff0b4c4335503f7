/*
 * Lets the user pick a pixel format from a list filled when a camera opens. Each item carries its
 * format code as item data, which is what OnCommand writes to the camera and what Refresh compares
 * on a re-read.
 */
#if defined(_WIN32)
#include "twain/win32/panels/format_page.h"

#include "twain/device/library_camera.h"
#include "twain/win32/panels/format_page_shared.h"

namespace vandrel::twain {
namespace {

constexpr int kOwnKind = 3;
constexpr int kList = 1452;

}  // namespace

LRESULT CFormatPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (LOWORD(wParam) != kList || HIWORD(wParam) != CBN_SELCHANGE) {
        handled = FALSE;
        return 0;
    }
    ICam* camera = device() ? device()->Camera() : nullptr;
    const int selected = controls::Selection(m_hWnd, kList);
    // The selection is negative when the list has none, and there is then no item data to read.
    if (!camera || selected < 0) return 0;
    camera->put_Option(VANDRELCAM_OPTION_PIXEL_FORMAT,
                       static_cast<int32_t>(controls::ItemData(m_hWnd, kList, selected)));
    device()->NotifyPanels(kCodeFormatChanged);
    return 0;
}

void CFormatPage::FillList(ICam& camera) {
    controls::ClearItems(m_hWnd, kList);
    for (const FormatEntry& entry :
         FormatListEntries(PanelTranslation(), ModelFlags(camera), DevicePixelFormatsOf(camera)))
        controls::AddItem(m_hWnd, kList, entry.label, entry.code);
}

void CFormatPage::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage::Refresh(code);
    ICam* camera = ActiveFormatCamera(device(), kOwnKind);
    if (code == kCodeCameraOpened) {
        if (camera) FillList(*camera);
        return CBasePage::Refresh(code);
    }
    if (code != kCodeReread || !camera) return;
    int32_t format = 0;
    if (FAILED(camera->get_Option(VANDRELCAM_OPTION_PIXEL_FORMAT, &format))) format = 0;
    // Matching goes by code, so the translated labels play no part. When no item carries the
    // camera's format, the loop ends and the earlier selection stays.
    for (int i = 0; i < controls::ItemCount(m_hWnd, kList); ++i) {
        if (controls::ItemData(m_hWnd, kList, i) != format) continue;
        controls::Select(m_hWnd, kList, i);
        return;
    }
}

}  // namespace vandrel::twain
#endif
