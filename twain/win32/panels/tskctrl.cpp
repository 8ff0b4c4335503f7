/*
 * Shows panels as a vertical stack of collapsible entries under headers that this window paints
 * itself. AddPanel needs the window to exist, since it becomes the host of the panel's own window,
 * and adding does no layout, so RecalcLayout has to follow. RecalcLayout plans the scroll bar from
 * the stack's height and then places the panels; scrolling only places them again. The scroll bar
 * holds the one copy of the scroll position, which placement, header painting and hit testing all
 * read back.
 */
#if defined(_WIN32)
#include "twain/win32/panels/tskctrl.h"

#include <commctrl.h>

#include "dshow/mui/win32/mui.h"
#include "twain/panels/header_arrow.h"
#include "twain/panels/panel_layout.h"
#include "twain/panels/panel_messages.h"
#include "twain/panels/panel_scrolling.h"
#include "twain/panels/panel_shown_states.h"
#include "twain/win32/panels/settings_page.h"

namespace vandrel::twain {
namespace {

// The panels' dialogs hold sliders, which need the common controls' classes.
void RegisterCommonControls() {
    // The bar classes include the trackbar. A dialog template naming an unregistered class fails
    // to create, so this runs before any panel is made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
}

HWND Native(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

}  // namespace

CTskctrl::CTskctrl(win::Registry& registry, HeaderMetrics metrics, HFONT headerFont,
                   UINT notifyMessage)
    : registry_(registry),
      notifyMessage_(notifyMessage),
      metrics_(metrics),
      headerFont_(headerFont) {}

// A window still standing goes first, through WM_DESTROY (which stores the
// expanded states) and taking the panels' windows with it; then the panel
// objects, then the font.
CTskctrl::~CTskctrl() {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    entries_.clear();
    if (headerFont_) ::DeleteObject(headerFont_);
}

HWND CTskctrl::Create(HWND parent, const RECT& place) {
    RegisterCommonControls();
    return CWindowImpl::Create(parent, place);
}

void CTskctrl::AddPanel(const PanelDescription& description, const win::WCHAR* title,
                        PanelDevice* device) {
    AddEntry(title, description.key, CreatePanel(description, device, m_hWnd));
}

void CTskctrl::AddEntry(const win::WCHAR* title, const win::WCHAR* key,
                        std::unique_ptr<Panel> panel) {
    PanelEntry entry;
    // Titles are shown in the user's interface language.
    entry.title = title ? mui::MuiLookup(title, 0) : nullptr;
    entry.key = key;
    // Evaluated before the push, so entries_.empty() is true for the first panel alone. The camera
    // test compares pointers, not text, so it holds only for callers passing kKeyCamera itself.
    entry.expanded = InitialExpanded(registry_, key, entries_.empty(), key == kKeyCamera);
    RECT r{};
    // Without a window the rectangle stays empty and the entry gets height 0, leaving just its
    // header. The first panel with a nonzero width sets panelWidth_ for good.
    if (panel && panel->Window()) ::GetWindowRect(Native(panel->Window()), &r);
    if (panelWidth_ == 0) panelWidth_ = r.right - r.left;
    entry.height = r.bottom - r.top;
    entry.panel = std::move(panel);
    entries_.push_back(std::move(entry));
}

int CTskctrl::ScrollPosition() const {
    return ::GetScrollPos(m_hWnd, SB_VERT);
}

void CTskctrl::RecalcLayout() {
    const RECT client = ClientRect();
    // Read before ShowScrollBar changes the style, so the comparison below can tell whether the
    // bar appeared or vanished and the parent must be told.
    const bool hadBar = (Style() & WS_VSCROLL) != 0;
    const ScrollBarPlan plan = PlanScrollBar(StackHeight(entries_, metrics_.headerHeight),
                                             client.bottom - client.top, ScrollPosition());
    SCROLLINFO info{sizeof info};
    if (plan.shown) {
        ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
        info.fMask = SIF_RANGE | SIF_PAGE | (plan.setPosition ? SIF_POS : 0);
        info.nMin = 0;
        info.nMax = plan.max;
        info.nPage = static_cast<UINT>(plan.page);
        info.nPos = plan.position;
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    } else {
        // The position returns to 0 before the bar is hidden. ScrollPosition still reads it
        // afterwards, and an old offset would keep the stack shifted upwards with no bar to bring
        // it back.
        info.fMask = SIF_POS;
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
    }
    if (plan.shown != hadBar) ::PostMessageW(Parent(), kMsgHostScrollBarShown, 0, 0);
    RepositionPanels();
}

// Moves panel windows to their places and hides the others. Headers are painted on this window
// rather than being windows, so the whole client area is invalidated at the end to redraw them at
// the new offsets.
void CTskctrl::RepositionPanels() {
    const std::vector<PanelPlacement> placements =
        PlacePanels(entries_, metrics_.headerHeight, ScrollPosition());
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(entries_.size()));
    for (const PanelPlacement& place : placements) {
        const PanelEntry& entry = entries_[place.entry];
        const HWND panel = entry.panel ? Native(entry.panel->Window()) : nullptr;
        if (!panel) continue;
        if (place.shown) {
            // Each call may return a different handle, and the next one must use it.
            if (batch)
                batch =
                    ::DeferWindowPos(batch, panel, nullptr, 0, place.top, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        } else {
            ::ShowWindow(panel, SW_HIDE);
        }
    }
    if (batch) ::EndDeferWindowPos(batch);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CTskctrl::TakeVisibilitySnapshot() {
    visibilitySnapshot_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) visibilitySnapshot_[i] = entries_[i].visible;
}

// Works as a pair with TakeVisibilitySnapshot: take the snapshot, change the entries' visible
// flags, then call this. A different number of entries also counts as a change.
void CTskctrl::UpdateIfVisibilityChanged() {
    bool changed = visibilitySnapshot_.size() != entries_.size();
    for (size_t i = 0; !changed && i < entries_.size(); ++i)
        changed = visibilitySnapshot_[i] != entries_[i].visible;
    if (changed) RecalcLayout();
}

LRESULT CTskctrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    const RECT client = ClientRect();
    const HGDIOBJ oldFont = ::SelectObject(dc, headerFont_);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    PaintHeaders(dc, client);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

void CTskctrl::PaintHeaders(HDC dc, const RECT& client) {
    const int H = metrics_.headerHeight, m = metrics_.margin;
    // Starts above the client area by the scrolled amount. With a scroll of 30, headers of 24 and
    // a first expanded panel of 100, the first band spans -30 to -6 and the second starts at -30 +
    // 24 + 100 = 94.
    RECT band{client.left, -ScrollPosition(), client.right, 0};
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(BLACK_BRUSH));
    for (const PanelEntry& entry : entries_) {
        if (!entry.visible) continue;
        band.bottom = band.top + H;
        ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_WINDOW));
        // The margin leaves a strip of the window colour above and below the face, which separates
        // neighbouring headers.
        RECT inner{band.left, band.top + m, band.right, band.bottom - m};
        ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_BTNFACE));
        if (entry.title)
            ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(entry.title), -1, &inner,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        const auto arrow =
            HeaderArrow({inner.top, inner.right, inner.bottom}, metrics_.arrowSize, entry.expanded);
        POINT points[3];
        for (size_t i = 0; i < 3; ++i) points[i] = {arrow[i].x, arrow[i].y};
        ::Polygon(dc, points, 3);
        band.top += H + (entry.expanded ? entry.height : 0);
    }
    ::SelectObject(dc, oldBrush);
}

LRESULT CTskctrl::OnLeftButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The casts keep the sign, since coordinates can be negative while the mouse is captured.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const RECT client = ClientRect();
    const auto hit = HitHeader(entries_, metrics_.headerHeight, ScrollPosition(), x - client.left,
                               y, client.right - client.left);
    if (!hit) return 0;
    PanelEntry& entry = entries_[*hit];
    entry.expanded = !entry.expanded;
    // The message carries the key's address, not a copy, so the key text must outlive the posted
    // messages.
    const auto key = reinterpret_cast<WPARAM>(entry.key);
    if (entry.panel && entry.panel->Window())
        ::PostMessageW(Native(entry.panel->Window()), notifyMessage_, key, 0);
    ::PostMessageW(Parent(), notifyMessage_, key, 0);
    RecalcLayout();
    return 0;
}

// Bar and keys pass a scroll code with 0 pixels; the wheel passes code 0 with a pixel distance.
void CTskctrl::ScrollPanels(uint32_t code, int pixels) {
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS};
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int current = info.nPos;
    const int target = ScrollTarget(
        code, pixels, current, {info.nMax, static_cast<int>(info.nPage)}, metrics_.headerHeight);
    if (target == current) return;
    ::SetScrollPos(m_hWnd, SB_VERT, target, TRUE);
    // Must come after SetScrollPos, because placement reads the position back from the bar.
    RepositionPanels();
}

LRESULT CTskctrl::OnVerticalScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The whole wParam goes on, as its high word holds the thumb position during a drag.
    ScrollPanels(static_cast<uint32_t>(wParam), 0);
    return 0;
}

LRESULT CTskctrl::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const auto code = KeyScrollCode(static_cast<uint32_t>(wParam));
    if (!code) {
        handled = FALSE;
        return 0;
    }
    ScrollPanels(*code, 0);
    return 0;
}

LRESULT CTskctrl::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int delta = static_cast<short>(HIWORD(wParam));
    UINT lines = 0;
    if (delta == 0 || !::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 0;
    SCROLLINFO info{sizeof info, SIF_PAGE};
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    // WHEEL_PAGESCROLL, the setting for one page per notch, is the largest UINT and is passed on
    // as -1.
    const int systemLines = lines == WHEEL_PAGESCROLL ? -1 : static_cast<int>(lines);
    if (const auto pixels = WheelScrollPixels(delta, systemLines, metrics_.headerHeight,
                                              static_cast<int>(info.nPage)))
        ScrollPanels(0, *pixels);
    return 0;
}

LRESULT CTskctrl::OnSize(UINT, WPARAM type, LPARAM, BOOL&) {
    // A minimized window has no client height to plan a scroll bar for.
    if (type != SIZE_MINIMIZED) RecalcLayout();
    return 0;
}

LRESULT CTskctrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The entries are still filled here, because the destructor destroys the window before
    // clearing them.
    SaveShownStates(registry_, entries_);
    handled = FALSE;
    return 0;
}

}  // namespace vandrel::twain
#endif
