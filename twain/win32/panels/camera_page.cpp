/*
 * Lets the user pick a camera, its resolutions and the zoom, and keeps the controls in step with
 * the device. Device changes and timer ticks go to timers_, which decides when kCodeDevicesChanged
 * is announced; Refresh answers that code by enumerating, selecting and opening a camera. The
 * remaining codes update single controls. cameras_ holds the last enumeration in the list's order,
 * so a list index is also a record index, and current_ is the camera last opened successfully.
 */
#if defined(_WIN32)
#include "twain/win32/panels/camera_page.h"

#include <dbt.h>

#include <string>

#include "dshow/mui/win32/mui.h"
#include "twain/camera_panel/zoom_text.h"
#include "twain/panels/panel_messages.h"
#include "twain/preview/zoom.h"

namespace vandrel::twain {
namespace {

constexpr int kCameraList = 1144;
constexpr int kLiveList = 1143;
constexpr int kSnapList = 1147;
constexpr int kZoomBox = 1152;
constexpr int kSnapButton = 1092;
constexpr int kComboEdit = 1001;
// The position of "Fit to Window", which is added right after the percentages, so it has to equal
// the number of kZoomSteps. With one step fewer, that entry would sit at 9 and OnZoomChosen would
// toggle full screen instead.
constexpr int kFitEntry = 10;
constexpr wchar_t kPanelProperty[] = L"{5554140C-FFA2-4E7C-90FE-D8C2DE197C63}";

void FillList(HWND list, const std::vector<std::string>& texts) {
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts) {
        // Widens byte by byte, which is right only for ASCII text.
        const std::wstring wide(text.begin(), text.end());
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

win::WideString IdText(const VANDRELCAM_IDCHAR* id) {
    return win::WideString(id);
}

}  // namespace

CCameraPage::CCameraPage(const uint32_t* controls, CameraPanelDevice& device)
    : CBasePage(controls, &device), device_(device) {}

CCameraPage::~CCameraPage() = default;

// The timer belongs to the window and has no callback, so it arrives as WM_TIMER in OnTimer.
// Starting an id that is already running restarts it with the new interval.
void CCameraPage::StartTimer(uint32_t id, uint32_t milliseconds) {
    ::SetTimer(m_hWnd, id, milliseconds, nullptr);
}

void CCameraPage::StopTimer(uint32_t id) {
    ::KillTimer(m_hWnd, id);
}

// This handler leaves the message marked as handled, so the base page's start doesn't follow; the
// translation and the disabling of the controls are therefore done here.
LRESULT CCameraPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    mui::MuiTranslateDialog(m_hWnd, 0);
    Refresh(kCodeNoCamera);
    const HWND zoom = ::GetDlgItem(m_hWnd, kZoomBox);
    for (int step : kZoomSteps) {
        const std::wstring text = std::to_wstring(step) + L"%";
        ::SendMessageW(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ::SendMessageW(zoom, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(mui::MuiLookup(L"Fit to Window", 0)));
    ::SendMessageW(zoom, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(mui::MuiLookup(L"Full Screen", 0)));
    zoomEdit_ = ::GetDlgItem(zoom, kComboEdit);
    if (!zoomEdit_) zoomEdit_ = ::FindWindowExW(zoom, nullptr, L"Edit", nullptr);
    // The property goes on before the procedure is swapped, because ZoomEditProc finds its page
    // through it.
    if (zoomEdit_) {
        ::SetPropW(zoomEdit_, kPanelProperty, this);
        zoomEditProc_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            zoomEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ZoomEditProc)));
    }
    // No interface class is named in the filter, since the flag for all interface classes makes
    // Windows ignore that member.
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    notifications_ = ::RegisterDeviceNotificationW(
        m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    // Comes last because the timers need the window to exist.
    timers_.OnPanelCreated();
    return 0;
}

LRESULT CCameraPage::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The parent gets WM_DESTROY before its children are destroyed, so the edit field still
    // exists. Its own procedure is restored first, then the property goes, so ZoomEditProc never
    // runs without its page.
    if (zoomEdit_ && zoomEditProc_) {
        ::SetWindowLongPtrW(zoomEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(zoomEditProc_));
        ::RemovePropW(zoomEdit_, kPanelProperty);
    }
    zoomEdit_ = nullptr;
    if (notifications_) ::UnregisterDeviceNotification(notifications_);
    notifications_ = nullptr;
    handled = FALSE;
    return 0;
}

LRESULT CCameraPage::OnDeviceChange(UINT, WPARAM event, LPARAM, BOOL&) {
    timers_.OnDeviceChange(event);
    return TRUE;
}

LRESULT CCameraPage::OnTimer(UINT, WPARAM id, LPARAM, BOOL&) {
    switch (timers_.OnTimer(static_cast<uint32_t>(id))) {
        case TimerOutcome::kRefreshPanels:
        case TimerOutcome::kFirstEnumeration:
            device_.NotifyPanels(kCodeDevicesChanged);
            break;
        case TimerOutcome::kNothing:
            break;
    }
    return 0;
}

LRESULT CCameraPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const HWND item = ::GetDlgItem(m_hWnd, id);
    // Asked of whichever control sent the command, but used only in the list branches. It is -1
    // when nothing is selected, hence their tests for 0 or more.
    const int selection = static_cast<int>(::SendMessageW(item, CB_GETCURSEL, 0, 0));
    if (id == kSnapButton && code == BN_CLICKED) {
        ::PostMessageW(reinterpret_cast<HWND>(device_.MainDialog()), kMsgTransferReady, 0, 0);
    } else if (id == kCameraList && code == CBN_SELCHANGE) {
        OpenSelectedCamera();
    } else if (id == kLiveList && code == CBN_SELCHANGE && selection >= 0 && device_.HasCamera()) {
        // An empty still list means the snap list mirrors the preview list, so its selection has
        // to follow, but only once the device has taken the new resolution.
        if (device_.SelectResolution(static_cast<uint32_t>(selection), false) &&
            device_.Resolutions().still.empty())
            ::SendDlgItemMessageW(m_hWnd, kSnapList, CB_SETCURSEL, selection, 0);
    } else if (id == kSnapList && code == CBN_SELCHANGE && selection >= 0 && device_.HasCamera()) {
        device_.SelectResolution(static_cast<uint32_t>(selection), true);
    } else if (id == kZoomBox && code == CBN_SELCHANGE && selection >= 0 && device_.HasCamera()) {
        OnZoomChosen(selection);
    } else {
        handled = FALSE;
    }
    return 0;
}

void CCameraPage::Refresh(int code) {
    // This code and kCodeNoCamera are handled before the CameraOpen test, since both must work
    // with no camera open.
    if (code == kCodeDevicesChanged) return EnumerateAndSelect();
    if (code == kCodeNoCamera) return EnableControls(false);
    if (!CameraOpen() || code > kCodeCameraOpened) return;
    switch (code) {
        case kCodeCameraOpened:
            EnableControls(true);
            Refresh(kCodeReread);
            // Must follow EnableControls(true), because it disables the snap list again for a
            // camera without still resolutions.
            FillResolutionLists();
            break;
        case kCodeLiveAgain:
        case kCodeCameraFailed:
            ::EnableWindow(::GetDlgItem(m_hWnd, kSnapButton), code == kCodeLiveAgain);
            break;
        case kCodeStillStarts:
        case kCodeStillEnded:
            EnableDuringStill(code == kCodeStillEnded);
            break;
        case kCodeZoomChanged:
            ShowZoom();
            break;
        default:
            break;
    }
}

void CCameraPage::EnableDuringStill(bool enable) {
    for (int id : {kSnapButton, kZoomBox, kLiveList})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
    // Without still resolutions the snap list stays disabled, even after the still has ended.
    if (!device_.Resolutions().still.empty())
        ::EnableWindow(::GetDlgItem(m_hWnd, kSnapList), enable);
}

// The list's percentages, "Fit to Window", "Full Screen".
void CCameraPage::OnZoomChosen(int index) {
    // Zoom is passed as a fraction: a step of 50 becomes 50/100. If no fitting zoom can be given,
    // the current one stays.
    if (index < static_cast<int>(kZoomSteps.size())) {
        device_.SetZoom(kZoomSteps[index], 100);
    } else if (index == kFitEntry) {
        if (const auto fit = device_.FitZoomPercent()) device_.SetZoom(*fit, 100);
    } else {
        device_.ToggleFullScreen();
    }
}

void CCameraPage::ShowZoom() {
    const HWND box = ::GetDlgItem(m_hWnd, kZoomBox);
    const ZoomDisplay display = DisplayZoom(device_.CurrentZoom());
    if (display.entry) {
        ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(*display.entry), 0);
        return;
    }
    ::SendMessageW(box, CB_SETCURSEL, WPARAM(-1), 0);
    // The text is set after the selection is cleared, because clearing it also empties the edit
    // field.
    const std::wstring text(display.text.begin(), display.text.end());
    ::SetWindowTextW(box, text.c_str());
}

// Enter with a camera open: a number (with an optional "%") sets the zoom;
// anything else, a value not above 0 included, leaves it and shows it again.
bool CCameraPage::TakeTypedZoom(HWND edit) {
    wchar_t typed[64] = {};
    ::GetWindowTextW(edit, typed, 64);
    std::string text;
    // Characters outside ASCII become '?', so a narrowing cast can't turn them into digits.
    for (const wchar_t* c = typed; *c; ++c) text += *c < 128 ? static_cast<char>(*c) : '?';
    // Blank input returns false, and the caller then passes Enter on to the edit field's own
    // procedure.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    if (const auto zoom = ParseTypedZoom(text))
        device_.SetZoom(zoom->numerator, zoom->denominator);
    else
        ShowZoom();
    return true;
}

LRESULT CALLBACK CCameraPage::ZoomEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CCameraPage*>(::GetPropW(edit, kPanelProperty));
    if (!self || !self->zoomEditProc_) return ::DefWindowProcW(edit, message, wParam, lParam);
    const WNDPROC own = self->zoomEditProc_;
    // Asks the dialog manager for all keys; otherwise Enter would go to the default button and
    // never arrive here as WM_KEYDOWN.
    if (message == WM_GETDLGCODE)
        return ::CallWindowProcW(own, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN && wParam == VK_RETURN && self->device_.HasCamera() &&
        self->TakeTypedZoom(edit))
        return 0;
    return ::CallWindowProcW(own, edit, message, wParam, lParam);
}

void CCameraPage::FillResolutionLists() {
    const CameraResolutions lists = device_.Resolutions();
    const HWND live = ::GetDlgItem(m_hWnd, kLiveList), snap = ::GetDlgItem(m_hWnd, kSnapList);
    FillList(live, lists.preview);
    ::SendMessageW(live, CB_SETCURSEL, lists.previewIndex, 0);
    // The preview resolutions stand in for the missing still ones, for display only.
    if (lists.still.empty()) {
        FillList(snap, lists.preview);
        ::SendMessageW(snap, CB_SETCURSEL, lists.previewIndex, 0);
        ::EnableWindow(snap, FALSE);
        return;
    }
    FillList(snap, lists.still);
    ::SendMessageW(snap, CB_SETCURSEL, lists.stillIndex, 0);
}

void CCameraPage::EnumerateAndSelect() {
    const CameraList found = device_.EnumerateCameras();
    // An unchanged set of cameras leaves the list, the selection and the open camera alone.
    if (SameCameras(found, cameras_)) return;
    cameras_ = found;
    const HWND list = ::GetDlgItem(m_hWnd, kCameraList);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (unsigned i = 0; i < cameras_.count; ++i)
        ::SendMessageW(list, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(IdText(cameras_.records[i].displayname).c_str()));
    const auto selection = SelectionAfterEnumeration(cameras_, &current_);
    ::SendMessageW(list, CB_SETCURSEL, selection ? static_cast<WPARAM>(*selection) : WPARAM(-1), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the opening has to be started here.
    OpenSelectedCamera();
}

void CCameraPage::OpenSelectedCamera() {
    const int index =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, kCameraList, CB_GETCURSEL, 0, 0));
    // current_ counts only while a camera is open, so after a disconnection the same camera can be
    // opened again. The index may be -1 and is used on the records right after, so this check has
    // to refuse it.
    if (!ChoiceOpensCamera(cameras_, index, device_.HasCamera() ? &current_ : nullptr)) return;
    const OrvixcamDeviceV2& chosen = cameras_.records[index];
    // A failed opening keeps the previous current_, which the next enumeration uses to choose its
    // selection.
    if (device_.OpenChosenCamera(IdText(chosen.id).c_str())) current_ = chosen;
}

}  // namespace vandrel::twain
#endif
