/*
 * Shows the camera's histogram with two level markers that the user can move. A request carries
 * the dialog handle as its context; the result goes into the hand-over slot, PageMsgData is
 * posted, and OnNewData takes the block on the dialog's own thread and repaints. The levels are
 * not cached: they are read from the camera again whenever they are shown, hit-tested or drawn.
 * The channel and the gray mode decide which curves and levels are in play, so they are settled
 * before the list and the edits are filled. The hand-over is opened before the first request and
 * closed on deactivation or destruction.
 */
#include "dshow/pages/win32/histogram_page.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "dshow/pages/histogram_channels.h"
#include "dshow/pages/histogram_controls.h"
#include "dshow/pages/histogram_level_edits.h"
#include "dshow/pages/page_messages.h"
#include "dshow/pages_shared/histogram_levels.h"
#include "dshow/server/win32/module_values.h"

namespace vandrel::pages {
namespace {

using namespace histogram_ids;

// The system cursors by number: the wide names are not declared without
// UNICODE.
constexpr WORD kArrowCursor = 32512;
constexpr WORD kSizeWestEastCursor = 32644;
constexpr COLORREF kMarkerColour = RGB(255, 0, 255);
// Curve colours by channel: blue, green, red, gray.
constexpr COLORREF kCurveColours[] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 0)};

// Converts a length meant for 96 DPI to the page's DPI, rounded to the nearest pixel: 2 stays 2 at
// 96 DPI and becomes 3 at 144.
int Scaled(int pixels) {
    return ::MulDiv(pixels, dshow::PageDpi(), 96);
}

// The system's menu font at 7 points.
HFONT CreateLabelFont() {
    NONCLIENTMETRICSW metrics{};
    // Windows checks the structure's size before filling it, so it has to be set before the call.
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    LOGFONTW font = metrics.lfMenuFont;
    // A negative height asks for the character height without the internal leading. At 96 DPI, 7
    // points give 7 * 96 / 72 = 9.33, so the height is -9.
    font.lfHeight = -::MulDiv(7, dshow::PageDpi(), 72);
    font.lfWidth = 0;
    return ::CreateFontIndirectW(&font);
}

int TextHeight(HFONT font) {
    const HDC screen = ::GetDC(nullptr);
    TEXTMETRICW metrics{};
    {
        // The inner scope puts the old font back before the context is released. The screen's
        // context serves here because the constructor measures the font before the page has a
        // dialog.
        Selection select(screen, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        ::GetTextMetricsW(screen, &metrics);
    }
    ::ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

// The camera's threads: a histogram goes into the page's slot; an output
// change is only a message, when the dialog lives.
void HistogramCallback(const float gray[256], const float red[256], const float green[256],
                       const float blue[256], void* context) {
    HistogramHandOver::Deliver(context, gray, red, green, blue);
}

void ChromeCallback(void* context) {
    const HWND dialog = static_cast<HWND>(context);
    if (::IsWindow(dialog)) ::PostMessageW(dialog, PageMsgCameraEvent, 0, 0);
}

std::wstring ControlText(HWND control) {
    // Longer text is cut to 15 characters and the terminator; the level edits accept three typed
    // characters.
    wchar_t text[16] = {};
    ::GetWindowTextW(control, text, 16);
    return text;
}

// Rewritten only when it differs, so that typing is not disturbed.
void ShowValue(HWND edit, unsigned value) {
    const std::wstring text = std::to_wstring(value);
    if (ControlText(edit) != text) ::SetWindowTextW(edit, text.c_str());
}

// LineTo leaves out its end point, so the line covers the rows from top to bottom - 1.
void VerticalLine(HDC dc, int x, int top, int bottom) {
    ::MoveToEx(dc, x, top, nullptr);
    ::LineTo(dc, x, bottom);
}

}  // namespace

// The band is measured with the label font, so labelFont_ must stay declared before labelBand_ in
// the class. The band holds the tick, the text and one spare pixel: with text 11 pixels high at 96
// DPI it is 11 + 2 + 1 = 14.
CHistogramPropertyPage::CHistogramPropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CHistogramPropertyPage"), outer),
      labelFont_(CreateLabelFont()),
      labelBand_(TextHeight(labelFont_.get()) + Scaled(2) + 1) {
    // The two messages must differ, because OnReceiveMessage tells the left edit from the right
    // one by them.
    enterLow_.message = PageMsgEnter1;
    enterHigh_.message = PageMsgEnter2;
}

HRESULT CHistogramPropertyPage::OnConnect(::IUnknown* object) {
    const HRESULT hr = CMuiPropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    // Only S_OK means a monochrome camera; every other result, failures included, counts as
    // colour. For a monochrome camera the gray mode is fixed at 1 here and get_Chrome is never
    // asked.
    colourCamera_ = Cam()->get_MonoMode() != S_OK;
    if (!colourCamera_) grayMode_ = 1;
    return S_OK;
}

void CHistogramPropertyPage::OnInitDialog(HWND dialog) {
    const HWND plot = ::GetDlgItem(dialog, kPlot);
    // From here on the plot's messages pass through OnPlotMessage first. The control also needs
    // SS_NOTIFY, since a static control without it is transparent to the mouse and would get no
    // clicks or moves.
    plotControl_.Attach<CHistogramPropertyPage, &CHistogramPropertyPage::OnPlotMessage>(plot, this);
    ::SetWindowLongPtrW(plot, GWL_STYLE, ::GetWindowLongPtrW(plot, GWL_STYLE) | SS_NOTIFY);
    SubclassEnterKey(enterLow_, dialog, ::GetDlgItem(dialog, kLeftEdit));
    SubclassEnterKey(enterHigh_, dialog, ::GetDlgItem(dialog, kRightEdit));
    dragLow_ = dragHigh_ = false;
}

HRESULT CHistogramPropertyPage::OnActivate() {
    TranslatePage();
    for (int id : {kLeftUpDown, kRightUpDown})
        ::SendMessageW(Control(id), UDM_SETRANGE32, 0, static_cast<LPARAM>(kLevelMax));
    // Three characters are enough for 255 but still let 999 be typed, so the limit does not
    // replace the parsing in OnTyped.
    for (int id : {kLeftEdit, kRightEdit}) ::SendMessageW(Control(id), EM_LIMITTEXT, 3, 0);
    // The order matters: the gray mode selects the starting channel, both determine the list, and
    // the list may settle on another channel, which ShowLevels then uses.
    if (colourCamera_) Cam()->get_Chrome(&grayMode_);
    channel_ = StartChannel(grayMode_ != 0);
    RebuildChannelList();
    ShowLevels();

    const HWND plot = Control(kPlot);
    RECT client;
    ::GetClientRect(plot, &client);
    // The plot area leaves the label band free at the bottom: a client height of 120 with a band
    // of 14 gives a bottom of 106. It is taken before the control is widened by 4 pixels, so the
    // added strip lies outside the drawn area.
    plot_ = {client.left, client.top, client.right, client.bottom - labelBand_};
    RECT frame;
    ::GetWindowRect(plot, &frame);
    ::SetWindowPos(plot, nullptr, 0, 0, frame.right - frame.left + 4, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    const HWND dialog = Window();
    // Opened before the request, so that a histogram arriving at once finds its slot. The function
    // posts and does not send, so a camera thread never waits for the dialog; its result tells
    // whether the message was posted.
    HistogramHandOver::Open(dialog, [dialog] {
        return ::IsWindow(dialog) && ::PostMessageW(dialog, PageMsgData, 0, 0);
    });
    handOverOpen_ = true;
    RequestHistogram();
    Cam()->put_ChromeCallback(&ChromeCallback, dialog);
    MarkActive();
    return S_OK;
}

HRESULT CHistogramPropertyPage::OnDeactivate() {
    // Done before the base class deactivates, while Window() still names the dialog the hand-over
    // was opened for.
    StopCallbacks();
    return CMuiPropertyPage::OnDeactivate();
}

// No histogram waits for a page that is gone, and the output callback ends
// with the page's dialog.
void CHistogramPropertyPage::StopCallbacks() {
    // This runs on deactivation and again on WM_DESTROY; the flag keeps the second run from
    // closing the hand-over twice.
    if (handOverOpen_) HistogramHandOver::Close(Window());
    handOverOpen_ = false;
    if (Cam()) Cam()->put_ChromeCallback(nullptr, nullptr);
}

void CHistogramPropertyPage::RequestHistogram() {
    // The dialog handle comes back as the callback's context and identifies the slot, so it must
    // be the same handle that Open and Take are given.
    Cam()->GetHistogram(&HistogramCallback, Window());
}

void CHistogramPropertyPage::RebuildChannelList() {
    // Counts taken under the former output are dropped, so the plot shows no curve until new data
    // arrives.
    hist_ = HistogramBlock{};
    const HWND list = Control(kChannelList);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const ChannelList channels = ChannelListOf(grayMode_ != 0, channel_);
    for (const wchar_t* item : channels.items)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(item)));
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(channels.selected), 0);
    // The list may not offer the channel asked for, so the one it settled on is taken over.
    channel_ = channels.channel;
}

void CHistogramPropertyPage::ShowLevels() {
    const CameraLevels levels = ReadLevels(*Cam());
    // When the levels cannot be read, the edits keep their text.
    if (!levels.read) return;
    const LevelPair shown = ShownLevels(levels.range, channel_);
    ShowValue(Control(kLeftEdit), shown.left);
    ShowValue(Control(kRightEdit), shown.right);
}

void CHistogramPropertyPage::RepaintPlot() {
    ::InvalidateRect(Control(kPlot), nullptr, FALSE);
}

void CHistogramPropertyPage::OnCommand(int id, int code) {
    // Cases that break have changed the channel or the levels, so the edits and the plot are
    // brought up to date below; those that return leave both alone.
    switch (id) {
        case kChannelList: {
            if (code != CBN_SELCHANGE) return;
            const LRESULT item = ::SendMessageW(Control(kChannelList), CB_GETCURSEL, 0, 0);
            channel_ = ChannelOfItem(grayMode_ != 0, item == CB_ERR ? -1 : static_cast<int>(item),
                                     channel_);
            ChooseChannel(*Cam(), channel_);
            break;
        }
        case kAutoButton:
            if (code != BN_CLICKED) return;
            RequestHistogram();
            Cam()->LevelRangeAuto();
            break;
        case kRefreshButton:
            // Nothing is redrawn yet: OnNewData does that once the histogram arrives.
            if (code == BN_CLICKED) RequestHistogram();
            return;
        case kDefaultsButton:
            if (code != BN_CLICKED) return;
            DefaultLevelsOnCamera(*Cam());
            break;
        default:
            return;
    }
    ShowLevels();
    RepaintPlot();
}

// Serves both the Enter key and the up-down arrows by reading the edit's text. Text that does not
// parse is left standing. Otherwise the edits are filled again from the camera even if nothing
// changed, so a value it did not take is replaced by the one in force.
void CHistogramPropertyPage::OnTyped(bool left) {
    const std::optional<unsigned> value =
        ParseLevelText(ControlText(Control(left ? kLeftEdit : kRightEdit)));
    if (!value) return;
    const bool changed = TypeLevelOnCamera(*Cam(), channel_, left, *value);
    ShowLevels();
    if (changed) RepaintPlot();
}

void CHistogramPropertyPage::OnNewData() {
    const std::unique_ptr<HistogramBlock> block = HistogramHandOver::Take(Window());
    // A message can find the slot empty; the plot then keeps what it shows.
    if (!block) return;
    hist_ = *block;
    ShowLevels();
    RepaintPlot();
}

// After a camera event (true) the chosen channel is kept as far as the new list allows, and a new
// histogram is requested. After a page refresh (false) the channel goes back to its starting value
// and no histogram is requested.
void CHistogramPropertyPage::OnOutputChange(bool askHistogram) {
    if (colourCamera_) Cam()->get_Chrome(&grayMode_);
    if (!askHistogram) channel_ = StartChannel(grayMode_ != 0);
    RebuildChannelList();
    ShowLevels();
    if (askHistogram) RequestHistogram();
    RepaintPlot();
}

INT_PTR CHistogramPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            break;
        case WM_COMMAND:
            // Filling the edits in OnActivate sends notifications too; they arrive before
            // MarkActive and are ignored here.
            if (Active()) OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_VSCROLL: {
            const auto from = reinterpret_cast<HWND>(lParam);
            // Both arrows report through the same message, so the control's handle tells them
            // apart. The handle is null when the message comes from a window's own scroll bar.
            if (Active() && from && (from == Control(kLeftUpDown) || from == Control(kRightUpDown)))
                OnTyped(from == Control(kLeftUpDown));
            return TRUE;
        }
        case PageMsgEnter1:
        case PageMsgEnter2:
            if (Active()) OnTyped(message == PageMsgEnter1);
            return TRUE;
        case PageMsgData:
            if (Cam()) OnNewData();
            return TRUE;
        case PageMsgCameraEvent:
            if (Active()) OnOutputChange(true);
            return TRUE;
        case PageMsgRefresh:
            if (Active()) OnOutputChange(false);
            return TRUE;
        case WM_DESTROY:
            StopCallbacks();
            break;
        default:
            break;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

// ---- The plot ----

LRESULT CHistogramPropertyPage::OnPlotMessage(HWND plot, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(plot);
            return 0;
        case WM_SETCURSOR:
            OnSetCursor(plot);
            // TRUE ends the handling of the message; passing it on would let the default handling
            // replace the cursor just set.
            return TRUE;
        case WM_LBUTTONDOWN:
            OnButtonDown(plot, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSEMOVE:
            // The macros keep the sign, which matters under capture: 5 pixels left of the plot is
            // -5, where LOWORD would give 65531.
            OnMouseMove(plot, GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(plot, GET_X_LPARAM(lParam));
            return 0;
        default:
            break;
    }
    return plotControl_.CallPrevious(plot, message, wParam, lParam);
}

MarkerHit CHistogramPropertyPage::HitTest(int x, int y) {
    if (!Cam()) return MarkerHit::none;
    // Reading the camera at each test keeps the grip at the level in force, even if it was changed
    // elsewhere. If the read fails there is no hit, and so no drag.
    const CameraLevels levels = ReadLevels(*Cam());
    if (!levels.read) return MarkerHit::none;
    const LevelPair shown = ShownLevels(levels.range, channel_);
    return HitMarker(plot_, shown.left, shown.right, x, y, Scaled(2));
}

void CHistogramPropertyPage::OnSetCursor(HWND plot) {
    POINT mouse;
    ::GetCursorPos(&mouse);
    ::ScreenToClient(plot, &mouse);
    // Off the markers the arrow is shown, on a usable marker the sizing cursor. On a marker that
    // cannot be used for this channel the cursor stays as it was.
    if (HitTest(mouse.x, mouse.y) == MarkerHit::none) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor)));
    } else if (MarkersUsable(grayMode_ != 0, channel_)) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(kSizeWestEastCursor)));
    }
}

// The mouse is captured only when a marker is taken, so that a click
// elsewhere in the plot changes nothing.
void CHistogramPropertyPage::OnButtonDown(HWND plot, int x, int y) {
    if (!Active() || !MarkersUsable(grayMode_ != 0, channel_)) return;
    const MarkerHit hit = HitTest(x, y);
    if (hit == MarkerHit::none) return;
    // At most one flag is set, so OnButtonUp can tell the side from dragLow_ alone.
    dragLow_ = hit == MarkerHit::low;
    dragHigh_ = hit == MarkerHit::high;
    dragX_ = x;
    ::SetCapture(plot);
}

void CHistogramPropertyPage::OnMouseMove(HWND plot, int x) {
    // Outside the plot's width the marker stops at its last position, but the drag goes on and
    // picks up again when the mouse returns.
    if (x < plot_.left || x > plot_.right || ::GetCapture() != plot) return;
    if (!dragLow_ && !dragHigh_) return;
    dragX_ = x;
    // During the drag only the picture changes; the camera gets the new level when the button is
    // released.
    RepaintPlot();
}

void CHistogramPropertyPage::OnButtonUp(HWND plot, int x) {
    if (::GetCapture() != plot) return;
    ::ReleaseCapture();
    if (!dragLow_ && !dragHigh_) return;
    // The side is kept before the flags are cleared. Clearing them comes before the camera check,
    // so a drag ends even without a camera, and the repaint below draws the marker from the
    // camera's level again.
    const bool left = dragLow_;
    dragLow_ = dragHigh_ = false;
    if (!Cam()) return;
    DropMarkerOnCamera(*Cam(), channel_, left, LevelAtX(plot_, x));
    ShowLevels();
    RepaintPlot();
}

// ---- Drawing, into a bitmap first ----

void CHistogramPropertyPage::Paint(HWND plot) {
    PAINTSTRUCT paint;
    // BeginPaint also validates the area, so it is called even when there is nothing to draw;
    // otherwise WM_PAINT would keep coming.
    const HDC dc = ::BeginPaint(plot, &paint);
    const int width = plot_.width();
    const int height = plot_.height() + labelBand_;
    if (width > 0 && height > 0) {
        MemoryDc memory(dc);
        GdiHandle<HBITMAP> bitmap(::CreateCompatibleBitmap(dc, width, height));
        if (memory.get() && bitmap) {
            // Declared after the bitmap, so it is destroyed first: a bitmap cannot be deleted
            // while it is selected into a context.
            Selection selectBitmap(memory.get(), bitmap.get());
            // Drawn in the plot's coordinates.
            ::SetViewportOrgEx(memory.get(), -plot_.left, -plot_.top, nullptr);
            // The shifted origin applies to the source of the copy below as well, which is why
            // BitBlt reads from plot_.left and plot_.top and not from 0, 0.
            Draw(memory.get());
            ::BitBlt(dc, plot_.left, plot_.top, width, height, memory.get(), plot_.left, plot_.top,
                     SRCCOPY);
        }
    }
    ::EndPaint(plot, &paint);
}

void CHistogramPropertyPage::Draw(HDC dc) {
    RECT area{plot_.left, plot_.top, plot_.right, plot_.bottom + labelBand_};
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    DrawAxis(dc);
    const LevelRange levels = Cam() ? ReadLevels(*Cam()).range : LevelRange{};
    if (channel_ == kChannelRgb) {
        // The three curves share one area, and a later one covers an earlier one where they meet.
        for (unsigned entry : {0u, 1u, 2u}) DrawChannel(dc, entry, levels);
    } else {
        DrawChannel(dc, channel_, levels);
    }
    // Drawn last, so that the border lies over the curves and the ends of the markers.
    RECT frame{plot_.left, plot_.top, plot_.right, plot_.bottom};
    ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

void CHistogramPropertyPage::DrawAxis(HDC dc) {
    const int tick = Scaled(2);
    Selection selectFont(dc, labelFont_ ? static_cast<HGDIOBJ>(labelFont_.get())
                                        : ::GetStockObject(DEFAULT_GUI_FONT));
    Selection selectPen(dc, ::GetStockObject(BLACK_PEN));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // The text starts below the ticks. What is left of the band is the text height and one pixel,
    // as the constructor measured it.
    const int textTop = plot_.bottom + tick;
    const int bandBottom = plot_.bottom + labelBand_;
    // Ticks stand at 50, 100, 150 and 200. Each label is centred in a box reaching 100 pixels to
    // either side of its tick, so k = 3 puts "150" under the third.
    for (unsigned k = 1; k <= 4; ++k) {
        const int x = TickX(plot_, k);
        VerticalLine(dc, x, plot_.bottom, plot_.bottom + tick);
        const std::wstring label = std::to_wstring(50 * k);
        RECT box{x - 100, textTop, x + 100, bandBottom};
        ::DrawTextW(dc, label.c_str(), -1, &box, DT_CENTER | DT_SINGLELINE);
    }
    // The end labels are aligned inwards from the edges, since centred ones would be cut off
    // there.
    RECT zero{plot_.left + 2, textTop, plot_.left + 202, bandBottom};
    ::DrawTextW(dc, L"0", -1, &zero, DT_LEFT | DT_SINGLELINE);
    RECT top{plot_.right - 202, textTop, plot_.right - 2, bandBottom};
    ::DrawTextW(dc, L"255", -1, &top, DT_RIGHT | DT_SINGLELINE);
}

// The entry also indexes kCurveColours, so it must be from 0 to 3; the combined view has to be
// split into single entries by the caller.
void CHistogramPropertyPage::DrawChannel(HDC dc, unsigned entry, const LevelRange& levels) {
    const std::vector<PlotPoint> curve = CurvePoints(plot_, CountsOf(hist_, entry));
    if (curve.empty()) return;  // an empty histogram draws neither curve nor markers
    {
        // The pen is declared before its selection, so it is deselected before it is deleted. If
        // it cannot be created, the stock black pen is used.
        GdiHandle<HPEN> pen(::CreatePen(PS_SOLID, 1, kCurveColours[entry]));
        Selection selectPen(dc, pen ? static_cast<HGDIOBJ>(pen.get()) : GetStockObject(BLACK_PEN));
        std::vector<POINT> points;
        points.reserve(curve.size());
        for (const PlotPoint& point : curve) points.push_back({point.x, point.y});
        ::Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    // In the combined view each colour has its own pair of markers, taken straight from the
    // camera's range.
    const LevelPair pair = channel_ == kChannelRgb
                               ? LevelPair{levels.low[entry], levels.high[entry]}
                               : DrawnLevels(levels, entry);
    // The flags and dragX_ let a marker being dragged be drawn at the mouse, although the camera
    // still holds the old level.
    const MarkerLines lines =
        MarkerLinesOf(plot_, pair.left, pair.right, MarkerDrag{dragLow_, dragHigh_, dragX_});
    GdiHandle<HPEN> marker(::CreatePen(PS_SOLID, 1, kMarkerColour));
    Selection selectMarker(
        dc, marker ? static_cast<HGDIOBJ>(marker.get()) : ::GetStockObject(BLACK_PEN));
    VerticalLine(dc, lines.lowX, plot_.top, plot_.bottom);
    VerticalLine(dc, lines.highX, plot_.top, plot_.bottom);
}

}  // namespace vandrel::pages
