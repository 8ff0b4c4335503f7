#if defined(_WIN32)
#include "twain/win32/panels/camera_page.h"

#include <dbt.h>

#include <string>

#include "twain/panels/panel_messages.h"
#include "twain/preview/zoom.h"

namespace vandrel::twain {
namespace {

constexpr int kCameraList = 1144;
constexpr int kLiveList = 1143;
constexpr int kSnapList = 1147;
constexpr int kZoomBox = 1152;
constexpr int kSnapButton = 1092;

void FillList(HWND list, const std::vector<std::string>& texts) {
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts) {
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

void CCameraPage::StartTimer(uint32_t id, uint32_t milliseconds) {
    ::SetTimer(m_hWnd, id, milliseconds, nullptr);
}

void CCameraPage::StopTimer(uint32_t id) {
    ::KillTimer(m_hWnd, id);
}

LRESULT CCameraPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    Refresh(kCodeNoCamera);
    const HWND zoom = ::GetDlgItem(m_hWnd, kZoomBox);
    for (int step : kZoomSteps) {
        const std::wstring text = std::to_wstring(step) + L"%";
        ::SendMessageW(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ::SendMessageW(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Fit to Window"));
    ::SendMessageW(zoom, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Full Screen"));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    notifications_ = ::RegisterDeviceNotificationW(
        m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    timers_.OnPanelCreated();
    return 0;
}

LRESULT CCameraPage::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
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
    const int selection = static_cast<int>(::SendMessageW(item, CB_GETCURSEL, 0, 0));
    if (id == kSnapButton && code == BN_CLICKED) {
        ::PostMessageW(reinterpret_cast<HWND>(device_.MainDialog()), kMsgTransferReady, 0, 0);
    } else if (id == kCameraList && code == CBN_SELCHANGE) {
        OpenSelectedCamera();
    } else if (id == kLiveList && code == CBN_SELCHANGE && selection >= 0 && device_.HasCamera()) {
        if (device_.SelectResolution(static_cast<uint32_t>(selection), false) &&
            device_.Resolutions().still.empty())
            ::SendDlgItemMessageW(m_hWnd, kSnapList, CB_SETCURSEL, selection, 0);
    } else if (id == kSnapList && code == CBN_SELCHANGE && selection >= 0 && device_.HasCamera()) {
        device_.SelectResolution(static_cast<uint32_t>(selection), true);
    } else {
        handled = FALSE;
    }
    return 0;
}

void CCameraPage::Refresh(int code) {
    if (code == kCodeDevicesChanged) return EnumerateAndSelect();
    if (code == kCodeNoCamera) return EnableControls(false);
    if (!CameraOpen() || code > kCodeCameraOpened) return;
    switch (code) {
        case kCodeCameraOpened:
            EnableControls(true);
            Refresh(kCodeReread);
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
        default:
            break;
    }
}

void CCameraPage::EnableDuringStill(bool enable) {
    for (int id : {kSnapButton, kZoomBox, kLiveList})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
    if (!device_.Resolutions().still.empty())
        ::EnableWindow(::GetDlgItem(m_hWnd, kSnapList), enable);
}

void CCameraPage::FillResolutionLists() {
    const CameraResolutions lists = device_.Resolutions();
    const HWND live = ::GetDlgItem(m_hWnd, kLiveList), snap = ::GetDlgItem(m_hWnd, kSnapList);
    FillList(live, lists.preview);
    ::SendMessageW(live, CB_SETCURSEL, lists.previewIndex, 0);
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
    if (SameCameras(found, cameras_)) return;
    cameras_ = found;
    const HWND list = ::GetDlgItem(m_hWnd, kCameraList);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (unsigned i = 0; i < cameras_.count; ++i)
        ::SendMessageW(list, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(IdText(cameras_.records[i].displayname).c_str()));
    const auto selection = SelectionAfterEnumeration(cameras_, &current_);
    ::SendMessageW(list, CB_SETCURSEL, selection ? static_cast<WPARAM>(*selection) : WPARAM(-1), 0);
    OpenSelectedCamera();
}

void CCameraPage::OpenSelectedCamera() {
    const int index =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, kCameraList, CB_GETCURSEL, 0, 0));
    if (!ChoiceOpensCamera(cameras_, index, device_.HasCamera() ? &current_ : nullptr)) return;
    const OrvixcamDeviceV2& chosen = cameras_.records[index];
    if (device_.OpenChosenCamera(IdText(chosen.id).c_str())) current_ = chosen;
}

}  // namespace vandrel::twain
#endif
