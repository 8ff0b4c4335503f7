/*
 * Draws the image as a hatched rectangle inside one control of the dialog and lets the mouse and
 * the arrow keys change a region on it. WM_INITDIALOG creates the RoiPageRules, lays them out to
 * the control's size and subclasses the control; from then on OnAreaMessage feeds input to the
 * rules and repaints when they report a change. The rules hold the geometry, the page only
 * windows, cursors and drawing.
 */
#include "dshow/pages/win32/roi_page.h"

#include <windowsx.h>

#include "dshow/pages/win32/page_module.h"
#include "dshow/server/win32/module_values.h"

namespace vandrel::pages {

namespace {

constexpr int kMoveCursor = 131;

// A cursor of the system's (the ids are integer resources).
HCURSOR SystemCursor(LPCSTR id) {
    return ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(id));
}

// A filled rectangle with the black pen's border.
void FillHatched(HDC dc, const OrvixcamRect& rect, int hatch, COLORREF colour) {
    HBRUSH brush = ::CreateHatchBrush(hatch, colour);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    // The stock pen needs no deletion. The brush is ours and must be out of the device context
    // before it is deleted, so the old objects go back first.
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
}

}  // namespace

CRoiPropertyPage::CRoiPropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CRoiPropertyPage"), outer),
      moveCursor_(::LoadCursorW(PagesModule(), MAKEINTRESOURCEW(kMoveCursor))) {}

HRESULT CRoiPropertyPage::OnActivate() {
    TranslatePage();
    // There are no rules when the dialog was initialised without a camera or has no area control.
    if (rules_) rules_->Activate();
    MarkActive();
    return S_OK;
}

HRESULT CRoiPropertyPage::OnDeactivate() {
    CMuiPropertyPage::OnDeactivate();
    if (rules_) rules_->Deactivate();
    return S_OK;
}

INT_PTR CRoiPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message != WM_INITDIALOG || !Cam())
        return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    HWND area = ::GetDlgItem(dialog, kRoiArea);
    if (!area) return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
    rules_ = std::make_unique<RoiPageRules>(*Cam());
    RECT client{};
    ::GetClientRect(area, &client);
    rules_->LayOut(client.right - client.left, client.bottom - client.top);
    // Comes after the rules are made and laid out, because OnAreaMessage uses rules_ without a
    // test, and setting the focus next already makes it draw.
    SubclassArea(area);
    ::SetFocus(area);
    return FALSE;  // the focus is set
}

void CRoiPropertyPage::SubclassArea(HWND area) {
    // SS_NOTIFY is added because a static control without it is transparent to the mouse and would
    // get no button or move messages.
    area_.Attach<CRoiPropertyPage, &CRoiPropertyPage::OnAreaMessage>(area, this);
    ::SetWindowLongPtrW(area, GWL_STYLE, ::GetWindowLongPtrW(area, GWL_STYLE) | SS_NOTIFY);
}

LRESULT CRoiPropertyPage::OnAreaMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
    // Signed coordinates matter while the mouse is captured: left of the area x may be -5, which
    // LOWORD would turn into 65531.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (HDC dc = ::GetDC(area)) {
                Draw(area, dc);
                ::ReleaseDC(area, dc);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(area, &paint);
            Draw(area, dc);
            ::EndPaint(area, &paint);
            return 0;
        }
        case WM_SETCURSOR: {
            // WM_SETCURSOR carries no pointer position, so it is asked for and converted to the
            // area's coordinates. TRUE keeps the default handling from setting another cursor.
            POINT point{};
            ::GetCursorPos(&point);
            ::ScreenToClient(area, &point);
            ::SetCursor(CursorFor(rules_->HitAt(point.x, point.y, Tolerance())));
            return TRUE;
        }
        case WM_GETDLGCODE:
            // Without this the dialog manager would use the arrow keys to move the focus, and
            // WM_KEYDOWN would not see them.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (!RoiPageRules::IsArrowKey(static_cast<unsigned>(wParam))) break;
            // An arrow key is consumed even when it changes nothing; other keys go to the
            // control's own procedure.
            if (rules_->ArrowKey(static_cast<unsigned>(wParam))) Redraw(area);
            return 0;
        case WM_LBUTTONDOWN:
            rules_->Press(x, y, Tolerance());
            ::SetCapture(area);
            ::SetFocus(area);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            // A drag lasts as long as the area holds the capture taken on the press, so plain
            // moves over it change nothing. The test has to precede ReleaseCapture, since the
            // release position is still applied as the last step of the drag.
            if (::GetCapture() != area) break;
            if (message == WM_LBUTTONUP) ::ReleaseCapture();
            if (rules_->DragTo(x, y)) Redraw(area);
            return 0;
        default:
            break;
    }
    return area_.CallPrevious(area, message, wParam, lParam);
}

void CRoiPropertyPage::Draw(HWND area, HDC dc) {
    const COLORREF imageColour =
        ::GetFocus() == area ? ::GetSysColor(COLOR_ACTIVECAPTION) : RGB(0, 0, 0);
    FillHatched(dc, rules_->Layout().imageRect, HS_DIAGCROSS, imageColour);
    // Drawn second, or the image's fill would cover it.
    if (const std::optional<OrvixcamRect> region = rules_->PictureRegion())
        FillHatched(dc, *region, HS_CROSS, RGB(128, 128, 128));
}

void CRoiPropertyPage::Redraw(HWND area) {
    ::InvalidateRect(area, nullptr, TRUE);
    ::UpdateWindow(area);
}

HCURSOR CRoiPropertyPage::CursorFor(RoiHitPart part) const {
    switch (part) {
        case kHitTop:
        case kHitBottom:
            return SystemCursor(IDC_SIZENS);
        case kHitLeft:
        case kHitRight:
            return SystemCursor(IDC_SIZEWE);
        case kHitInside:
            // Loaded once in the constructor from this module's resources; LoadCursorW returns a
            // shared cursor, which needs no destroying.
            return moveCursor_;
        case kHitImage:
            return SystemCursor(IDC_CROSS);
        default:
            return SystemCursor(IDC_ARROW);
    }
}

int CRoiPropertyPage::Tolerance() const {
    // Two pixels at 96 dpi, scaled with the display: 3 at 144 dpi, 4 at 192.
    return ::MulDiv(2, dshow::PageDpi(), 96);
}

}  // namespace vandrel::pages
