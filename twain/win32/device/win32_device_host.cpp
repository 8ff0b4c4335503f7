/*
 * Runs the windows of the camera dialog: a column of panels on the left and the preview beside it,
 * with its scrolling, panning, full screen and painting. WM_INITDIALOG has to come first, because
 * it finds the windows, measures the template's spacing and puts PreviewProc in front of the
 * preview control's own procedure. After that, dialog messages lay out and paint, while the
 * preview's own messages scroll, zoom or drag. Painting and hit-testing both use ImageMapping, so
 * a rectangle is grabbed where it is drawn. The zoom and frame belong to the device; the scroll
 * position is kept in the preview window's scroll bars.
 */
#if defined(_WIN32)
#include "twain/win32/device/win32_device_host.h"

#include <algorithm>

#include "dshow/mui/win32/mui.h"
#include "twain/device/panel_visibility.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_messages.h"
#include "twain/preview/preview_scroll_bars.h"
#include "twain/preview/view_rules.h"
#include "twain/win32/window/still_wait.h"
#include "twain/xfer/image_geometry.h"

namespace vandrel::twain {
namespace {

constexpr int kPanelHostPlaceholder = 1096;
constexpr int kPreviewControl = 1103;
constexpr wchar_t kDeviceProperty[] = L"{5554140C-FFA2-4E7C-90FE-D8C2DE197C63}";
constexpr UINT kMouseHorizontalWheel = 0x020E;

// Uses the stock GUI font if the system's metrics cannot be read.
HFONT MenuFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    return ::CreateFontIndirectW(&metrics.lfMenuFont);
}

int TextHeight(HFONT font) {
    // Stands as the height if there is no screen DC or the font's metrics cannot be read.
    int height = 16;
    if (HDC screen = ::GetDC(nullptr)) {
        const HGDIOBJ old = ::SelectObject(screen, font);
        TEXTMETRICW metrics{};
        if (::GetTextMetricsW(screen, &metrics)) height = metrics.tmHeight;
        ::SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
    }
    return height;
}

// Converts a window's screen rectangle to the parent's client coordinates by mapping its two
// corners as points. With the parent's client area starting at (100, 50), a window at (300, 200)
// gives left 200 and top 150.
RECT RectIn(HWND window, HWND parent) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

Win32DeviceHost::Win32DeviceHost(win::Registry& registry, DisplayMetrics display)
    : registry_(registry), display_(display) {
    const HFONT font = MenuFont();
    // The header height is measured with the same font that the panel column receives, so the two
    // have to be passed together.
    host_ = std::make_unique<CTskctrl>(
        registry, HeaderMetricsFor(TextHeight(font), display.dotsPerInch), font, kMsgPanelToggled);
}

// A preview that outlives the host gets its own procedure back.
Win32DeviceHost::~Win32DeviceHost() {
    // The handle may be stale here, as the preview can be destroyed together with the dialog
    // before this object goes.
    if (preview_ && ::IsWindow(preview_)) EndPreview();
}

void Win32DeviceHost::HidePanel(PanelEntry& entry) {
    if (entry.panel && entry.panel->Window())
        ::ShowWindow(reinterpret_cast<HWND>(entry.panel->Window()), SW_HIDE);
}

// Posts instead of sending, so the caller does not wait for the panel to react. A panel without a
// window gets nothing.
void Win32DeviceHost::PostToPanel(const PanelEntry& entry, int code) {
    if (entry.panel && entry.panel->Window())
        ::PostMessageW(reinterpret_cast<HWND>(entry.panel->Window()), kMsgPanelNotify,
                       static_cast<WPARAM>(code), 0);
}

// In the user's interface language; a text without translation (the
// system's own message texts) is shown as it is.
void Win32DeviceHost::ShowMessage(const win::WideString& text, bool error) {
    ::MessageBoxW(dialog_, mui::MuiLookup(text.c_str(), 0), mui::MuiLookup(L"Error", 0),
                  error ? MB_ICONERROR : MB_ICONWARNING);
}

win::WideString Win32DeviceHost::SystemMessageText(uint32_t code) {
    wchar_t* text = nullptr;
    // The system allocates the buffer, hence the pointer to a pointer. Inserts are ignored because
    // no arguments are passed for placeholders such as %1 in a message.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text),
        0, nullptr);
    // The text is copied before its buffer is freed; a code without a system message gives an
    // empty string.
    win::WideString result = length && text ? win::WideString(text, length) : win::WideString();
    if (text) ::LocalFree(text);
    return result;
}

ClientArea Win32DeviceHost::PreviewArea() {
    if (!preview_) return {};
    RECT client{};
    ::GetClientRect(preview_, &client);
    // The client rectangle already leaves out the bars that are showing, so the window style tells
    // AreaWithoutBars which ones to account for.
    const LONG_PTR style = ::GetWindowLongPtrW(preview_, GWL_STYLE);
    return AreaWithoutBars({client.right - client.left, client.bottom - client.top},
                           (style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0,
                           {::GetSystemMetrics(SM_CYHSCROLL), ::GetSystemMetrics(SM_CXVSCROLL)});
}

void Win32DeviceHost::RedrawPreview() {
    if (preview_) ::InvalidateRect(preview_, nullptr, TRUE);
}

// Draws at once on a DC of its own, where RedrawPreview merely marks the window for a later
// WM_DRAWITEM.
void Win32DeviceHost::PaintPreviewNow() {
    if (!preview_) return;
    RECT client{};
    ::GetClientRect(preview_, &client);
    if (HDC dc = ::GetDC(preview_)) {
        PaintPreview(dc, client);
        ::ReleaseDC(preview_, dc);
    }
}

StillWait Win32DeviceHost::WaitForStill(std::chrono::milliseconds timeout,
                                        const std::function<bool()>& cameraGone) {
    return ui::WaitForStillEvent(dialog_, timeout, cameraGone);
}

intptr_t Win32DeviceHost::OnDialogWindowMessage(const WindowMessage& m) {
    switch (m.message) {
        case WM_INITDIALOG:
            BuildPageList(reinterpret_cast<HWND>(m.window));
            return 0;
        // A scroll bar appearing in the panel column changes the width it needs, so it calls for
        // the same layout as a new dialog size.
        case WM_SIZE:
        case kMsgHostScrollBarShown:
            LayOut();
            return 1;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
            // This message can come before WM_INITDIALOG, so it relies on host_, which exists from
            // the constructor on, and on no window handle. With panels 200 wide the dialog cannot
            // be dragged below 600 by 400.
            const int width = host_->PanelWidth();
            info->ptMinTrackSize = {3 * width, 2 * width};
            info->ptMaxSize = info->ptMaxTrackSize = {::GetSystemMetrics(SM_CXMAXIMIZED),
                                                      ::GetSystemMetrics(SM_CYMAXIMIZED)};
            return 0;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(m.lParam);
            // The preview is an owner-drawn control, so its paint request arrives at the dialog
            // with the DC and rectangle to use.
            if (item->CtlID == kPreviewControl) PaintPreview(item->hDC, item->rcItem);
            return 1;
        }
        default:
            return 0;
    }
}

// The steps depend on each other: the placeholder gives the column its position, the panels must
// be added before their choices can be applied, and the final layout runs when sizes and
// visibility are settled.
void Win32DeviceHost::BuildPageList(HWND dialog) {
    dialog_ = dialog;
    preview_ = ::GetDlgItem(dialog, kPreviewControl);
    const HWND placeholder = ::GetDlgItem(dialog, kPanelHostPlaceholder);
    host_->Create(dialog, RectIn(placeholder, dialog));
    for (const PanelDescription& panel : kPanelCatalogue)
        host_->AddPanel(panel, panel.title, device_);
    // Without a device the panels are chosen as for a camera without RGB white balance.
    const bool rgb = device_ && device_->rgbWhiteBalance();
    ApplyPanelChoices(host_->Entries(), PanelsOfLastCamera(registry_, rgb), registry_,
                      [this](PanelEntry& entry) { HidePanel(entry); });
    PlaceWindows();
    SubclassPreview();
    host_->RecalcLayout();
}

ClientArea Win32DeviceHost::EnterFullScreen() {
    // While this is set, UpdatePreviewScrollBars does nothing, so the bars hidden below do not
    // come back with a change of zoom.
    fullScreen_ = true;
    // Taken before the change of parent and in the dialog's coordinates, because LeaveFullScreen
    // applies it once the preview is the dialog's child again.
    savedPreview_ = RectIn(preview_, dialog_);
    ::SetParent(preview_, ::GetDesktopWindow());
    RECT screen{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Fills the monitor that holds the dialog or is nearest to it; the desktop window's rectangle
    // serves if that monitor cannot be queried.
    if (::GetMonitorInfoW(::MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST), &monitor))
        screen = monitor.rcMonitor;
    else
        ::GetWindowRect(::GetDesktopWindow(), &screen);
    ::ShowScrollBar(preview_, SB_BOTH, FALSE);
    ::SetWindowPos(preview_, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left,
                   screen.bottom - screen.top, SWP_SHOWWINDOW);
    return PreviewArea();
}

void Win32DeviceHost::LeaveFullScreen() {
    // Lets UpdatePreviewScrollBars work again; the bars themselves are not shown here.
    fullScreen_ = false;
    ::SetParent(preview_, dialog_);
    ::SetWindowPos(preview_, HWND_NOTOPMOST, savedPreview_.left, savedPreview_.top,
                   savedPreview_.right - savedPreview_.left,
                   savedPreview_.bottom - savedPreview_.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void Win32DeviceHost::SubclassPreview() {
    // A second subclassing would store PreviewProc as the procedure to call next, and every
    // message passed on would then call itself without end. The property is set before the
    // procedure is swapped, since PreviewProc finds its object through it.
    if (!preview_ || previewProc_) return;
    ::SetPropW(preview_, kDeviceProperty, this);
    previewProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(preview_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PreviewProc)));
}

void Win32DeviceHost::EndPreview() {
    // Undoes SubclassPreview in reverse: the old procedure is back before the property goes, so no
    // message reaches PreviewProc without its object. A second call does nothing, as previewProc_
    // is null by then.
    if (!preview_ || !previewProc_) return;
    ::SetWindowLongPtrW(preview_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previewProc_));
    ::RemovePropW(preview_, kDeviceProperty);
    previewProc_ = nullptr;
}

LRESULT CALLBACK Win32DeviceHost::PreviewProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* self = static_cast<Win32DeviceHost*>(::GetPropW(window, kDeviceProperty));
    // Without the object or the saved procedure there is nowhere to pass the message on to, so it
    // is answered with 0.
    if (!self || !self->previewProc_) return 0;
    LRESULT result = 0;
    if (self->OnPreviewMessage(message, wParam, lParam, result)) return result;
    return ::CallWindowProcW(self->previewProc_, window, message, wParam, lParam);
}

// True when the message is consumed; the scroll and key requests are
// passed on after they moved the view.
bool Win32DeviceHost::OnPreviewMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // Consumed in both cases, so the control's own procedure does not see these mouse
            // messages; a result of 1 marks a move that just set the cursor.
            result = OnPreviewMouse(message, lParam) ? 0 : 1;
            return true;
        case WM_LBUTTONDBLCLK:
            // Full screen can be left by a double click even after the camera has gone, but
            // entering it needs a camera.
            if (device_ && (fullScreen_ || device_->HasCamera())) device_->ToggleFullScreen();
            result = 0;
            return true;
        case kMouseHorizontalWheel: {
            if (fullScreen_ || !device_ || !device_->HasCamera()) return false;
            // The wheel distance is signed: a high word of 0xFF88 has to be read as -120, not
            // 65416. Without a further zoom step the message goes on to the control.
            const auto step =
                WheelZoomStep(device_->CurrentZoom(), static_cast<short>(HIWORD(wParam)));
            if (!step) return false;
            device_->SetZoom(*step, 100);
            result = 0;
            return true;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            // The high word carries a thumb position in 16 bits; ScrollPreview replaces it with
            // the full value while the thumb is being dragged.
            ScrollPreview(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam),
                          static_cast<short>(HIWORD(wParam)));
            return false;
        case WM_KEYDOWN: {
            struct Key {
                WPARAM key;
                int bar;
                uint32_t code;
            };
            // The horizontal entries can use the vertical codes because Windows gives line left
            // and line up the same value, and likewise line right and line down.
            static constexpr Key kKeys[] = {
                {VK_PRIOR, SB_VERT, SB_PAGEUP}, {VK_NEXT, SB_VERT, SB_PAGEDOWN},
                {VK_END, SB_VERT, SB_BOTTOM},   {VK_HOME, SB_VERT, SB_TOP},
                {VK_LEFT, SB_HORZ, SB_LINEUP},  {VK_RIGHT, SB_HORZ, SB_LINEDOWN},
                {VK_UP, SB_VERT, SB_LINEUP},    {VK_DOWN, SB_VERT, SB_LINEDOWN},
            };
            for (const Key& key : kKeys)
                if (key.key == wParam) ScrollPreview(key.bar, key.code, 0);
            return false;
        }
        default:
            return false;
    }
}

namespace {

// The system cursor of a rectangle hit.
LPCWSTR CursorFor(int handle) {
    switch (CursorOfHandle(handle)) {
        case HandleCursor::kNorthWestSouthEast:
            return MAKEINTRESOURCEW(32642);
        case HandleCursor::kNorthSouth:
            return MAKEINTRESOURCEW(32645);
        case HandleCursor::kNorthEastSouthWest:
            return MAKEINTRESOURCEW(32643);
        case HandleCursor::kWestEast:
            return MAKEINTRESOURCEW(32644);
        default:
            return MAKEINTRESOURCEW(32646);  // size-all
    }
}

}  // namespace

bool Win32DeviceHost::PanningPossible() const {
    // A visible bar means that the zoomed image exceeds the window in that direction, so there is
    // something to pan. Full screen has no bars and therefore no panning.
    return !fullScreen_ && device_ && device_->HasCamera() &&
           (::GetWindowLongPtrW(preview_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
}

// Drags of the rectangles (exposure first, as drawn last) and panning.
// False for a move that only sets the cursor.
bool Win32DeviceHost::OnPreviewMouse(UINT message, LPARAM lParam) {
    // The coordinates are signed, because with the mouse captured the pointer can be left of or
    // above the window: 0xFFFB means -5, not 65531.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const ScreenMapping mapping = ImageMapping();
    // The reach of a handle is 3 pixels at 96 dpi and 6 at 192, the same scaling that DrawRects
    // uses for the handles it draws.
    const int radius = ::MulDiv(3, display_.dotsPerInch, 96);
    // Gives the handle under the pointer, or -1 for a miss. A hidden rectangle counts as a miss,
    // so it cannot be dragged.
    const auto hit = [&](CameraRectKind kind, bool shown) {
        return shown ? HitTestRect(device_->Rect(kind), mapping, radius, {point.x, point.y}) : -1;
    };
    const bool captured = ::GetCapture() == preview_;
    if (!device_) return true;
    if (message == WM_LBUTTONDOWN) {
        const int ae = hit(CameraRectKind::kExposure, device_->exposureRectShown());
        const int wb = hit(CameraRectKind::kWhiteBalance, device_->whiteBalanceRectShown());
        if (ae >= 0 || wb >= 0) {
            dragging_ = true;
            dragKind_ = ae >= 0 ? CameraRectKind::kExposure : CameraRectKind::kWhiteBalance;
            dragHandle_ = ae >= 0 ? ae : wb;
        } else if (PanningPossible()) {
            panning_ = true;
        } else {
            // Nothing to drag or pan: the click is consumed, but the mouse is not captured, so
            // later moves just update the cursor.
            return true;
        }
        // The first move is measured from here. The capture that follows keeps moves and the
        // button release coming when the pointer leaves the preview.
        lastPoint_ = point;
        ::SetCapture(preview_);
        return true;
    }
    if (message == WM_MOUSEMOVE && !captured) {
        const int wb = hit(CameraRectKind::kWhiteBalance, device_->whiteBalanceRectShown());
        const int ae = hit(CameraRectKind::kExposure, device_->exposureRectShown());
        const int handle = wb >= 0 ? wb : ae;
        ::SetCursor(::LoadCursorW(nullptr, handle >= 0         ? CursorFor(handle)
                                           : PanningPossible() ? MAKEINTRESOURCEW(32649)  // hand
                                                               : MAKEINTRESOURCEW(32512)));
        return false;
    }
    if (dragging_) {
        const Zoom zoom = device_->CurrentZoom();
        // Turns window pixels into image pixels by undoing the zoom: at 50/100 a move of 10 pixels
        // shifts the rectangle by 20. The division is done in double so that at 300/100 a
        // one-pixel move still counts as a third.
        const double dx = double(point.x - lastPoint_.x) * zoom.denominator / zoom.numerator;
        const double dy = double(point.y - lastPoint_.y) * zoom.denominator / zoom.numerator;
        // The handle that DragRect returns replaces the one held, so the next move continues with
        // it. Messages without movement are left out.
        if (point.x != lastPoint_.x || point.y != lastPoint_.y)
            dragHandle_ = device_->DragRect(dragKind_, dragHandle_, dx, dy);
    } else if (panning_) {
        PreviewScrollRequest request;
        request.relative = true;
        for (int bar : {SB_HORZ, SB_VERT}) {
            // Last minus current, so the image follows the pointer: dragging from x 100 to 110
            // asks for -10, which scrolls back towards the left edge.
            request.amount = bar == SB_HORZ ? lastPoint_.x - point.x : lastPoint_.y - point.y;
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_ALL;
            // A direction without scroll information is skipped, and the other one can still pan.
            if (!::GetScrollInfo(preview_, bar, &info)) continue;
            ::SetScrollPos(
                preview_, bar,
                PreviewScrollTarget(request, info.nPos, info.nMax, static_cast<int>(info.nPage)),
                TRUE);
        }
        ::InvalidateRect(preview_, nullptr, FALSE);
    }
    // Moves are measured from message to message, not from the start of the drag. The button
    // release comes through the branches above as well, so its last bit of movement is applied
    // before the drag ends.
    lastPoint_ = point;
    if (message == WM_LBUTTONUP && captured) {
        dragging_ = panning_ = false;
        dragHandle_ = -1;
        ::ReleaseCapture();
    }
    return true;
}

void Win32DeviceHost::ScrollPreview(int bar, uint32_t code, int thumb) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!::GetScrollInfo(preview_, bar, &info)) return;
    PreviewScrollRequest request;
    request.code = code;
    // The position in the message was cut to a signed 16-bit value, so 40000 would arrive as
    // -25536. During a thumb drag the full 32-bit position is taken from the scroll bar instead.
    request.thumb = code == SB_THUMBTRACK ? info.nTrackPos : thumb;
    const int target =
        PreviewScrollTarget(request, info.nPos, info.nMax, static_cast<int>(info.nPage));
    // At the end of the range, or for a request that moves nothing, the repaint is saved.
    if (target == info.nPos) return;
    ::SetScrollPos(preview_, bar, target, TRUE);
    ::InvalidateRect(preview_, nullptr, FALSE);
}

void Win32DeviceHost::UpdatePreviewScrollBars() {
    // In full screen the bars stay hidden whatever the zoom.
    if (!preview_ || !device_ || fullScreen_) return;
    const ImageSize image = device_->previewSize();
    const Zoom zoom = device_->CurrentZoom();
    const ClientArea zoomed{
        MulDiv(static_cast<int>(image.width), zoom.numerator, zoom.denominator),
        MulDiv(static_cast<int>(image.height), zoom.numerator, zoom.denominator)};
    // Planned from the area without bars, so that bars which are already up do not influence
    // whether they are needed.
    const PreviewBars plan =
        PlanPreviewBars(zoomed, PreviewArea(),
                        {::GetSystemMetrics(SM_CYHSCROLL), ::GetSystemMetrics(SM_CXVSCROLL)});
    const auto apply = [&](int bar, const PreviewBar& planned) {
        // The position goes back to 0 along with the bar, so no old offset remains when the bar is
        // next shown.
        if (!planned.shown) {
            ::SetScrollPos(preview_, bar, 0, FALSE);
            ::ShowScrollBar(preview_, bar, FALSE);
            return;
        }
        ::ShowScrollBar(preview_, bar, TRUE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // The position is left out, so it survives a change of zoom; Windows pulls it back into
        // the new range if needed. With a maximum of 999 and a page of 400 the highest position is
        // 600.
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMax = planned.max;
        // A negative page would turn into a huge unsigned number, so it is raised to 0 first.
        info.nPage = static_cast<UINT>(std::max(0, planned.page));
        ::SetScrollInfo(preview_, bar, &info, TRUE);
    };
    apply(SB_HORZ, plan.horizontal);
    apply(SB_VERT, plan.vertical);
    ::InvalidateRect(preview_, nullptr, FALSE);
}

// The template gives the gap between host and preview and the margin; the
// host is a panel (and a scroll bar) wide, the preview the display's size.
void Win32DeviceHost::PlaceWindows() {
    RECT dialogRect{};
    ::GetWindowRect(dialog_, &dialogRect);
    RECT hostRect{}, previewRect{};
    ::GetWindowRect(host_->m_hWnd, &hostRect);
    ::GetWindowRect(preview_, &previewRect);
    // Both distances are measured before any window is moved, while the template's spacing is
    // intact. They must also be set before the dialog is resized below, because the resulting
    // WM_SIZE runs LayOut, which uses them.
    gap_ = previewRect.left - hostRect.right;
    margin_ = hostRect.left - dialogRect.left;
    const RECT host = RectIn(host_->m_hWnd, dialog_);
    // Room for a scroll bar is reserved here whether or not one shows; LayOut later allows for it
    // just when the column has one.
    const int hostWidth = host_->PanelWidth() + ::GetSystemMetrics(SM_CXHSCROLL);
    ::SetWindowPos(host_->m_hWnd, nullptr, 0, 0, hostWidth, display_.previewHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(preview_, nullptr, host.left + hostWidth + gap_, host.top, display_.previewWidth,
                   display_.previewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The dialog is sized around the placed preview, in screen coordinates: with the dialog's left
    // at 100, the preview's right at 1100 and a margin of 10, it becomes 1010 wide.
    RECT placed{};
    ::GetWindowRect(preview_, &placed);
    ::SetWindowPos(dialog_, nullptr, 0, 0, placed.right + margin_ - dialogRect.left,
                   placed.bottom + margin_ - dialogRect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DeviceHost::LayOut() {
    // WM_SIZE can arrive before WM_INITDIALOG has found or created the windows.
    if (!preview_ || !dialog_ || !host_->m_hWnd) return;
    RECT dialogRect{};
    ::GetWindowRect(dialog_, &dialogRect);
    const RECT host = RectIn(host_->m_hWnd, dialog_);
    RECT hostScreen{};
    ::GetWindowRect(host_->m_hWnd, &hostScreen);
    // Read afresh at each layout, since the bar comes and goes with the height of the panels.
    const bool bar = (host_->Style() & WS_VSCROLL) != 0;
    const int hostWidth = host_->PanelWidth() + (bar ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int hostHeight = dialogRect.bottom - margin_ - hostScreen.top;
    ::SetWindowPos(host_->m_hWnd, nullptr, 0, 0, hostWidth, hostHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The preview gets the width that is left: a dialog 1000 wide with margins of 10, a gap of 5
    // and a column of 220 leaves 755.
    const int previewWidth = (dialogRect.right - dialogRect.left) - 2 * margin_ - gap_ - hostWidth;
    ::SetWindowPos(preview_, nullptr, host.left + hostWidth + gap_, host.top, previewWidth,
                   hostHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    host_->RecalcLayout();
}

// The newest frame centred at the zoom on the workspace colour; only the
// colour while no frame is held.
// Where image points land: zoomed, centred when smaller than the window,
// else shifted by the scroll position.
ScreenMapping Win32DeviceHost::ImageMapping() const {
    ScreenMapping mapping;
    // Without a device or a preview the default mapping is returned.
    if (!device_ || !preview_) return mapping;
    mapping.zoom = device_->CurrentZoom();
    const ImageSize image = device_->previewSize();
    RECT client{};
    ::GetClientRect(preview_, &client);
    const int w =
        MulDiv(static_cast<int>(image.width), mapping.zoom.numerator, mapping.zoom.denominator);
    const int h =
        MulDiv(static_cast<int>(image.height), mapping.zoom.numerator, mapping.zoom.denominator);
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    // An image 600 wide in a window of 800 starts at 100. One 1200 wide that is scrolled by 150
    // starts at -150, so its first 150 columns fall outside the window.
    mapping.origin.x = w < cw ? (cw - w) / 2 : -::GetScrollPos(preview_, SB_HORZ);
    mapping.origin.y = h < ch ? (ch - h) / 2 : -::GetScrollPos(preview_, SB_VERT);
    return mapping;
}

// Outline, eight handles (inverted) and the label above, in the
// rectangle's colour: white balance red, exposure green.
void Win32DeviceHost::DrawRects(HDC dc, const ScreenMapping& mapping) {
    struct Shown {
        CameraRectKind kind;
        bool shown;
        COLORREF colour;
        const wchar_t* label;
    } const rects[] = {
        {CameraRectKind::kWhiteBalance, device_->whiteBalanceRectShown(), RGB(255, 0, 0),
         mui::MuiLookup(L"White Balance", 0)},
        {CameraRectKind::kExposure, device_->exposureRectShown(), RGB(0, 255, 0),
         mui::MuiLookup(L"Exposure", 0)},
    };
    const int r = ::MulDiv(3, display_.dotsPerInch, 96);
    const int labelWidth = ::MulDiv(512, display_.dotsPerInch, 96);
    for (const Shown& each : rects) {
        if (!each.shown) continue;
        const ImageRect& rect = device_->Rect(each.kind);
        const ScreenPoint tl = mapping.Map(rect.left, rect.top);
        const ScreenPoint br = mapping.Map(rect.right, rect.bottom);
        // A pen of width 0 draws one pixel wide. The previous pen is kept and selected again at
        // the end, because a pen must not be deleted while it is selected into a DC.
        const HPEN pen = ::CreatePen(PS_SOLID, 0, each.colour);
        const HGDIOBJ oldPen = ::SelectObject(dc, pen);
        // The empty brush keeps the image visible inside the outline and the handles.
        const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, tl.x, tl.y, br.x, br.y);
        // Inverts what is already there instead of using the pen's colour, so the handles stand
        // out on light and dark images alike.
        const int oldRop = ::SetROP2(dc, R2_NOT);
        const int mx = (tl.x + br.x) / 2, my = (tl.y + br.y) / 2;
        // Corners and edge middles, clockwise from the top left. Rectangle leaves out its right
        // and bottom edge, so the extra 1 centres each handle on its point: with r at 3 it is 7
        // pixels wide.
        for (const POINT h :
             {POINT{tl.x, tl.y}, POINT{mx, tl.y}, POINT{br.x, tl.y}, POINT{br.x, my},
              POINT{br.x, br.y}, POINT{mx, br.y}, POINT{tl.x, br.y}, POINT{tl.x, my}})
            ::Rectangle(dc, h.x - r, h.y - r, h.x + r + 1, h.y + r + 1);
        ::SetROP2(dc, oldRop);
        // The box reaches from the window's top down to the outline and the text is aligned to its
        // bottom, which puts the label directly above the rectangle.
        RECT label{tl.x, 0, tl.x + labelWidth, tl.y};
        ::SetTextColor(dc, each.colour);
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextW(dc, each.label, -1, &label, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
        ::SetBkMode(dc, oldMode);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
}

namespace {

// Where the preview draws: while rectangles are shown, a bitmap of the
// client's size, so that the frame and the rectangles over it reach the window
// in one copy at the end (no flicker); otherwise the window itself.
class PreviewPaintTarget {
  public:
    PreviewPaintTarget(HDC window, const RECT& client, bool offScreen)
        : window_(window), client_(client) {
        if (!offScreen) return;
        const int w = client.right - client.left, h = client.bottom - client.top;
        memory_ = ::CreateCompatibleDC(window);
        // If the DC or the bitmap cannot be made, or the area is empty, memory_ ends up null and
        // drawing goes straight to the window.
        bitmap_ = memory_ && w > 0 && h > 0 ? ::CreateCompatibleBitmap(window, w, h) : nullptr;
        if (!bitmap_) {
            if (memory_) ::DeleteDC(memory_);
            memory_ = nullptr;
            return;
        }
        // The shifted origin lets callers keep using window coordinates: with client.left at 20, x
        // 20 lands in the bitmap's column 0.
        old_ = ::SelectObject(memory_, bitmap_);
        ::SetViewportOrgEx(memory_, -client.left, -client.top, nullptr);
    }
    // The copy must come first, while the bitmap is still selected; the bitmap is then deselected
    // so that it can be deleted.
    ~PreviewPaintTarget() {
        if (!memory_) return;
        ::BitBlt(window_, client_.left, client_.top, client_.right - client_.left,
                 client_.bottom - client_.top, memory_, client_.left, client_.top, SRCCOPY);
        ::SelectObject(memory_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(memory_);
    }
    // A copy would delete the same bitmap and DC a second time.
    PreviewPaintTarget(const PreviewPaintTarget&) = delete;
    PreviewPaintTarget& operator=(const PreviewPaintTarget&) = delete;

    HDC dc() const { return memory_ ? memory_ : window_; }

  private:
    // Borrowed from the caller, who also releases it.
    HDC window_;
    RECT client_;
    // Null means drawing directly; dc() and the destructor both decide by this.
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

void Win32DeviceHost::PaintPreview(HDC windowDc, const RECT& client) {
    const bool frame = device_ && device_->TakeNewestFrame();
    const bool rects = frame && (device_->whiteBalanceRectShown() || device_->exposureRectShown());
    // Its destructor brings the finished picture to the window, so it has to stay in scope until
    // the last drawing call.
    PreviewPaintTarget target(windowDc, client, rects);
    const HDC dc = target.dc();
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    // Without a frame the target is the window itself, so the background colour is already on
    // screen.
    if (!frame) return;
    const BufferRecord& held = device_->HeldFrame();
    const int width = static_cast<int>(held.info.width),
              height = static_cast<int>(held.info.height);
    const ScreenMapping mapping = ImageMapping();
    const int w = MulDiv(width, mapping.zoom.numerator, mapping.zoom.denominator);
    const int h = MulDiv(height, mapping.zoom.numerator, mapping.zoom.denominator);
    const int x = mapping.origin.x, y = mapping.origin.y;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height tells GDI that the rows run from the bottom up, so the held frame's first
    // row is the lowest one on screen.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Counts whole rows with their padding, as GDI expects rows that fill up to a multiple of four
    // bytes.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(RowStride(held.info.width) * held.info.height);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, x, y, w, h, 0, 0, width, height, held.data, &info, DIB_RGB_COLORS, SRCCOPY);
    // Drawn after the image, which would otherwise cover the rectangles, and with the same
    // mapping, so that they stay on their image points.
    DrawRects(dc, mapping);
}

}  // namespace vandrel::twain
#endif
