/*
 * Draws a live histogram and lets the user set the low and high levels by typing, dragging markers
 * or choosing a mode. Curves arrive on the pipeline thread, pass through handOver_ and a posted
 * message, and reach shown_ on the window's thread, which repaints. Typed and dragged levels go
 * into stored_ and out through WriteLevels; ReadLevels brings the camera's values back. Painting
 * and hit tests ask the camera for its levels instead of using stored_. OnInitDialog subclasses
 * the plot control so that its paint and mouse messages reach OnPlotMessage, and the destructor
 * undoes that.
 */
#if defined(_WIN32)
#include "twain/win32/panels/histogram_page.h"

#include "twain/panels/histogram_panel_rules.h"
#include "twain/win32/panels/histogram_plot_painter.h"
#include "twain/win32/panels/panel_controls.h"

namespace vandrel::twain {
namespace {

constexpr int kPlot = 1021;
constexpr int kModeList = 1452;
constexpr int kChannelList = 1024;
constexpr int kLeftEdit = 1041, kLeftUpDown = 1447;
constexpr int kRightEdit = 1449, kRightUpDown = 1448;
// The plot is in this group because a disabled window gets no mouse input, so the markers cannot
// be dragged while the levels are not the user's to set.
constexpr int kLevelControls[] = {kLeftEdit, kRightEdit, kLeftUpDown, kRightUpDown, kPlot};
// Bit 41 lies beyond 32 bits, so the constant and the flag word it is tested against must both be
// 64 bits wide.
constexpr uint64_t kLevelRangeModesFlag = 1ull << 41;
// Name of the window property under which the plot control keeps its page pointer; setting,
// looking up and removing must use the same string.
constexpr wchar_t kProperty[] = L"{02B45186-1647-4e16-8E77-A9BA99703F1D}";
// The system's arrow and west-east sizing cursors (IDC_ARROW, IDC_SIZEWE).
constexpr WORD kArrowCursor = 32512;
constexpr WORD kSizeWestEastCursor = 32644;

int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// The system's menu font at 7 points.
HFONT MakeLabelFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMenuFont;
    // A negative height asks for character height without internal leading. At 96 dpi, 7 * 96 / 72
    // is 9.33, rounded to -9; at 144 dpi it is -14.
    font.lfHeight = -::MulDiv(7, dpi, 72);
    font.lfWidth = 0;
    return ::CreateFontIndirectW(&font);
}

int TextHeight(HFONT font) {
    HDC screen = ::GetDC(nullptr);
    // The former font is selected back before the release, since the label font must not stay
    // selected in a screen context that is handed back.
    const HGDIOBJ old = ::SelectObject(screen, font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

}  // namespace

CHistogramPage::CHistogramPage(const uint32_t* controls, PanelDevice* device)
    : CBasePage(controls, device) {
    const int dpi = ScreenDpi();
    // Two pixels at 96 dpi become three at 144. With a text height of 12 at 96 dpi, the label band
    // is 12 + 2 + 1 = 15 pixels; OnInitDialog takes it off the plot's height.
    gap_ = ::MulDiv(2, dpi, 96);
    labelFont_ = MakeLabelFont(dpi);
    labelBand_ = TextHeight(labelFont_) + gap_ + 1;
}

CHistogramPage::~CHistogramPage() {
    // The procedure is put back before the property goes, because PlotProcedure without its
    // property would send messages to the default window procedure instead of the control's own.
    if (plotWindow_ && ::IsWindow(plotWindow_)) {
        ::SetWindowLongPtrW(plotWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(plotProcedure_));
        ::RemovePropW(plotWindow_, kProperty);
    }
    if (labelFont_) ::DeleteObject(labelFont_);
}

// On the pipeline thread: only the hand-over and a posted message.
void CHistogramPage::OnPipelineHistogram(const float luma[256], const float red[256],
                                         const float green[256], const float blue[256],
                                         void* context) {
    auto* self = static_cast<CHistogramPage*>(context);
    if (!self) return;
    const HWND window = self->m_hWnd;
    if (!window || !::IsWindow(window)) return;
    // The message carries just the index that Deliver returns, and OnHistogram gives it to Take.
    // Posting, unlike sending, does not make the pipeline thread wait for the window's thread.
    const int index = self->handOver_.Deliver(luma, red, green, blue);
    ::PostMessageW(window, kMsgHistogram, static_cast<WPARAM>(index), 0);
}

LRESULT CHistogramPage::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    plotWindow_ = controls::Item(m_hWnd, kPlot);
    // The property must be set before the procedure is replaced, as PlotProcedure finds the page
    // through it. A static control without SS_NOTIFY lets mouse input fall through to its parent,
    // so neither dragging nor the cursor change would work.
    if (plotWindow_) {
        ::SetPropW(plotWindow_, kProperty, this);
        ::SetWindowLongPtrW(plotWindow_, GWL_STYLE,
                            ::GetWindowLongPtrW(plotWindow_, GWL_STYLE) | SS_NOTIFY);
        plotProcedure_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
            plotWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PlotProcedure)));
        RECT client{};
        ::GetClientRect(plotWindow_, &client);
        // Measured before the control is widened by 4 pixels, so the extra strip lies to the right
        // of the plot area. A client height of 120 with a band of 15 gives a bottom of 105,
        // leaving the labels below it.
        plot_ = {client.left, client.top, client.right, client.bottom - labelBand_};
        RECT place{};
        ::GetWindowRect(plotWindow_, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        ::SetWindowPos(plotWindow_, nullptr, 0, 0, place.right - place.left + 4,
                       place.bottom - place.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pages::SubclassEnterKey(leftEnter_, m_hWnd, controls::Item(m_hWnd, kLeftEdit));
    pages::SubclassEnterKey(rightEnter_, m_hWnd, controls::Item(m_hWnd, kRightEdit));
    for (const int upDown : {kLeftUpDown, kRightUpDown})
        ::SendMessageW(controls::Item(m_hWnd, upDown), UDM_SETRANGE32, 0, pages::kLevelMax);
    for (const int edit : {kLeftEdit, kRightEdit})
        ::SendMessageW(controls::Item(m_hWnd, edit), EM_LIMITTEXT, 3, 0);
    handled = FALSE;  // the shared start follows
    return 0;
}

LRESULT CHistogramPage::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // No histogram may be delivered to a panel that is going.
    if (ICam* camera = Camera()) {
        void* internal = nullptr;
        if (SUCCEEDED(camera->QueryInterface(kIidIInternal, &internal)) && internal)
            static_cast<IInternal*>(internal)->put_PipelineHook(nullptr, nullptr, 0);
    }
    handled = FALSE;
    return 0;
}

bool CHistogramPage::LevelRangeModes() {
    ICam* camera = Camera();
    const OrvixcamModelInfo* model = camera ? camera->query_Model() : nullptr;
    return model && (model->flag & kLevelRangeModesFlag);
}

// Visibility at the moment of the call decides: a hidden panel clears the hook and gets no
// deliveries. Refresh therefore calls this again on a re-read and on a header click, when the
// panel may have been shown or hidden.
void CHistogramPage::RegisterHook() {
    ICam* camera = Camera();
    void* internal = nullptr;
    if (!camera || FAILED(camera->QueryInterface(kIidIInternal, &internal)) || !internal) return;
    const bool visible = ::IsWindowVisible(m_hWnd) != FALSE;
    static_cast<IInternal*>(internal)->put_PipelineHook(visible ? &OnPipelineHistogram : nullptr,
                                                        visible ? this : nullptr, visible ? 3 : 0);
}

void CHistogramPage::FillModeList() {
    controls::ClearItems(m_hWnd, kModeList);
    for (const wchar_t* item : LevelModeItems(LevelRangeModes()))
        controls::AddItem(m_hWnd, kModeList, controls::Translated(item));
}

void CHistogramPage::ShowLevelMode() {
    const bool modes = LevelRangeModes();
    std::optional<uint16_t> mode;
    if (modes) {
        uint16_t value = 0, low[4], high[4];
        OrvixcamRect window{};
        // The mode stays empty both when the camera lacks level modes and when the read fails;
        // LevelModeOf receives that empty value and picks the item to show.
        if (SUCCEEDED(Camera()->get_LevelRangeV2(&value, &window, low, high))) mode = value;
    }
    const LevelModeShown shown = LevelModeOf(modes, mode);
    controls::Select(m_hWnd, kModeList, shown.item);
    EnableLevelControls(shown.levelsEnabled);
}

void CHistogramPage::RebuildChannelList() {
    const ChannelList list = ChannelListOf(grayMode_, channel_);
    controls::ClearItems(m_hWnd, kChannelList);
    for (const wchar_t* item : list.items)
        controls::AddItem(m_hWnd, kChannelList, controls::Translated(item));
    controls::Select(m_hWnd, kChannelList, list.selected);
    // The list may settle on another channel than the one asked for, so its choice is taken back
    // to keep channel_ equal to the selected item.
    channel_ = list.channel;
}

bool CHistogramPage::ReadLevels(pages::LevelRange& into) {
    ICam* camera = Camera();
    if (!camera) return false;
    // The camera fills a copy, so a failed call cannot leave the caller with half-written levels;
    // `into` changes on success alone.
    pages::LevelRange read = into;
    HRESULT hr;
    if (LevelRangeModes()) {
        uint16_t mode = 0;
        OrvixcamRect window{};
        hr = camera->get_LevelRangeV2(&mode, &window, read.low.data(), read.high.data());
    } else {
        hr = camera->get_LevelRange(read.low.data(), read.high.data());
    }
    if (FAILED(hr)) return false;
    into = read;
    return true;
}

void CHistogramPage::WriteLevels() {
    ICam* camera = Camera();
    if (!camera) return;
    // With level modes, this write also switches the camera to manual, whatever mode it was in.
    if (LevelRangeModes())
        camera->put_LevelRangeV2(kLevelModeManual, nullptr, stored_.low.data(),
                                 stored_.high.data());
    else
        camera->put_LevelRange(stored_.low.data(), stored_.high.data());
}

// An edit is rewritten only when its text differs, so typing goes on.
void CHistogramPage::ShowLevels() {
    const pages::LevelPair pair = pages::ShownLevels(stored_, channel_);
    const std::pair<int, unsigned> edits[] = {{kLeftEdit, pair.left}, {kRightEdit, pair.right}};
    for (const auto& [edit, value] : edits) {
        const std::wstring text = std::to_wstring(value);
        if (controls::Text(m_hWnd, edit) != text) controls::SetText(m_hWnd, edit, text);
    }
}

void CHistogramPage::EnableLevelControls(bool enable) {
    for (const int id : kLevelControls) controls::Enable(m_hWnd, id, enable);
}

void CHistogramPage::RepaintPlot() {
    if (plotWindow_) ::InvalidateRect(plotWindow_, nullptr, FALSE);
}

void CHistogramPage::Refresh(int code) {
    if (code == kCodeNoCamera) return CBasePage::Refresh(code);
    ICam* camera = Camera();
    if (code == kCodeCameraOpened) {
        if (camera) {
            // Any answer but S_OK, a failure included, counts as a colour camera. A mono camera
            // fixes grayMode_ at true here, and later colour-mode events leave it so.
            colourCamera_ = camera->get_MonoMode() != S_OK;
            if (!colourCamera_) grayMode_ = true;
            FillModeList();
            RegisterHook();
        }
        return CBasePage::Refresh(code);
    }
    if (!camera) return;
    switch (code) {
        case kCodeReread: {
            RegisterHook();
            ShowLevelMode();
            int32_t gray = 1;
            // Gray needs both a successful read and a non-zero value, so on a colour camera a
            // failed read is taken as colour.
            grayMode_ = colourCamera_ ? SUCCEEDED(camera->get_Chrome(&gray)) && gray != 0 : true;
            RebuildChannelList();
            if (ReadLevels(stored_)) ShowLevels();
            break;
        }
        case kCodeColourModeChanged:
            if (colourCamera_) {
                int32_t gray = 0;
                grayMode_ = SUCCEEDED(camera->get_Chrome(&gray)) && gray != 0;
            }
            RebuildChannelList();
            ShowLevels();
            break;
        case kCodeLevelRangeEvent:
            OnLevelEvent();
            break;
        case kCodeHeaderClicked:
            RegisterHook();
            break;
        default:
            break;
    }
}

void CHistogramPage::OnLevelEvent() {
    // The event may report levels this panel wrote itself. Comparing with stored_ avoids rewriting
    // the edits and repainting when nothing differs.
    pages::LevelRange read = stored_;
    if (!ReadLevels(read)) return;
    if (read.low != stored_.low || read.high != stored_.high) {
        stored_ = read;
        ShowLevels();
        RepaintPlot();
    }
    // This ends the wait begun by StartOnce. If the read above fails, the flag stays set and a
    // later event can still enable the controls.
    if (oncePending_) {
        oncePending_ = false;
        EnableLevelControls(true);
    }
}

void CHistogramPage::ApplyLevelMode() {
    ICam* camera = Camera();
    const bool modes = LevelRangeModes();
    switch (controls::Selection(m_hWnd, kModeList)) {
        case kItemDisable: {
            EnableLevelControls(false);
            if (!camera) return;
            // The full range goes to the camera but not into stored_. Choosing manual afterwards
            // thus writes the earlier levels back, unless a read has replaced them in the
            // meantime.
            pages::LevelRange full = FullLevelRange();
            if (modes)
                camera->put_LevelRangeV2(kLevelModeOff, nullptr, full.low.data(), full.high.data());
            else
                camera->put_LevelRange(full.low.data(), full.high.data());
            return;
        }
        case kItemManual:
            EnableLevelControls(true);
            if (camera) WriteLevels();
            return;
        case kItemContinue:
            EnableLevelControls(false);
            if (camera && modes)
                camera->put_LevelRangeV2(kLevelModeContinuous, nullptr, nullptr, nullptr);
            return;
        default:
            return;  // "Once" starts when the list closes on it
    }
}

void CHistogramPage::StartOnce() {
    ICam* camera = Camera();
    if (!camera) return;
    // With level modes the result comes later: the controls stay disabled until OnLevelEvent sees
    // oncePending_. Without them, the levels are read back right after the automatic call and the
    // controls are enabled at once.
    if (LevelRangeModes()) {
        camera->put_LevelRangeV2(kLevelModeOnce, nullptr, nullptr, nullptr);
        oncePending_ = true;
        EnableLevelControls(false);
        return;
    }
    camera->LevelRangeAuto();
    if (ReadLevels(stored_)) ShowLevels();
    RepaintPlot();
    EnableLevelControls(true);
}

void CHistogramPage::ApplyTypedLevel(bool left) {
    if (!Camera()) return;
    const std::optional<unsigned> value =
        TypedLevel(controls::Text(m_hWnd, left ? kLeftEdit : kRightEdit));
    // Text that gives no level changes nothing, neither the camera nor the edit, so an unfinished
    // entry stays as typed.
    if (!value) return;
    const pages::LevelRange before = stored_;
    pages::TypeLevel(stored_, channel_, left, *value);
    WriteLevels();
    // Shows what TypeLevel made of the entry, which may differ from the typed number.
    ShowLevels();
    if (before.low != stored_.low || before.high != stored_.high) RepaintPlot();
}

LRESULT CHistogramPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam), notification = HIWORD(wParam);
    if (id == kModeList && notification == CBN_SELCHANGE) {
        ApplyLevelMode();
    } else if (id == kModeList && notification == CBN_CLOSEUP) {
        // Acting on the list's closing lets the user run "Once" again while it is already the
        // selected item.
        if (controls::Selection(m_hWnd, kModeList) == kItemOnce) StartOnce();
    } else if (id == kChannelList && notification == CBN_SELCHANGE) {
        if (!Camera()) return 0;
        channel_ =
            ChannelOfSelection(grayMode_, controls::Selection(m_hWnd, kChannelList), channel_);
        RepaintPlot();
    } else {
        handled = FALSE;
    }
    return 0;
}

LRESULT CHistogramPage::OnVerticalScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const int source = controls::ScrollSource(lParam);
    // The level is taken from the edit's text, as for the Enter key, and not from the up-down's
    // position.
    if (source == kLeftUpDown) ApplyTypedLevel(true);
    if (source == kRightUpDown) ApplyTypedLevel(false);
    return 0;
}

LRESULT CHistogramPage::OnEnter(UINT message, WPARAM, LPARAM, BOOL&) {
    ApplyTypedLevel(message == kMsgLeftEnter);
    return 0;
}

LRESULT CHistogramPage::OnHistogram(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // Repaints only if Take accepts the index; otherwise the plot keeps the curves it has.
    if (handOver_.Take(static_cast<int>(wParam), shown_)) RepaintPlot();
    return 0;
}

pages::LevelRange CHistogramPage::CameraLevels() {
    pages::LevelRange levels;
    ICam* camera = Camera();
    // A failed call may have filled part of the arrays, so they are reset to the defaults, the
    // same result as with no camera.
    if (camera && FAILED(camera->get_LevelRange(levels.low.data(), levels.high.data())))
        levels = pages::LevelRange{};
    return levels;
}

void CHistogramPage::PaintPlot(HDC dc) {
    const pages::LevelRange levels = CameraLevels();
    // The picture points at the local levels and at shown_, so it must not be kept beyond the
    // paint call.
    const PlotPicture picture{plot_,   labelBand_, gap_,    labelFont_,
                              &shown_, channel_,   &levels, {dragLow_, dragHigh_, dragX_}};
    PaintHistogramPlot(dc, picture);
}

pages::MarkerHit CHistogramPage::HitTest(int x, int y) {
    ICam* camera = Camera();
    pages::LevelRange levels;
    if (!camera || FAILED(camera->get_LevelRange(levels.low.data(), levels.high.data())))
        return pages::MarkerHit::none;
    const pages::LevelPair pair = pages::ShownLevels(levels, channel_);
    return pages::HitMarker(plot_, pair.left, pair.right, x, y, gap_);
}

void CHistogramPage::EndDrag(int x) {
    ::ReleaseCapture();
    // The side is saved before both flags are cleared, as DropMarker still needs it and the
    // repaint must no longer show a drag.
    const bool left = dragLow_;
    dragLow_ = dragHigh_ = false;
    pages::LevelRange levels = CameraLevels();
    pages::DropMarker(levels, channel_, left, pages::LevelAtX(plot_, x));
    // The other levels come fresh from the camera, and stored_ must be set before ShowLevels and
    // WriteLevels, which both work from it.
    stored_ = levels;
    ShowLevels();
    WriteLevels();
    RepaintPlot();
}

LRESULT CALLBACK CHistogramPage::PlotProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = static_cast<CHistogramPage*>(::GetPropW(window, kProperty));
    if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->OnPlotMessage(window, message, wParam, lParam);
}

LRESULT CHistogramPage::OnPlotMessage(HWND plot, UINT message, WPARAM wParam, LPARAM lParam) {
    // Under capture the mouse can be left of or above the control, so the coordinates are signed:
    // a low word of 65531 must become -5.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const bool usable = MarkersUsable(grayMode_, channel_);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(plot, &paint);
            PaintPlot(dc);
            ::EndPaint(plot, &paint);
            return 0;
        }
        case WM_SETCURSOR: {
            POINT point{};
            ::GetCursorPos(&point);
            ::ScreenToClient(plot, &point);
            const pages::MarkerHit hit = HitTest(point.x, point.y);
            // Over a marker that cannot be used, neither branch runs and the cursor stays as it
            // was. Returning TRUE ends the cursor handling, so the default does not replace the
            // choice.
            if (hit == pages::MarkerHit::none)
                ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(kArrowCursor)));
            else if (usable)
                ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(kSizeWestEastCursor)));
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            const pages::MarkerHit hit = HitTest(x, y);
            if (usable && hit == pages::MarkerHit::low) dragLow_ = true;
            if (usable && hit == pages::MarkerHit::high) dragHigh_ = true;
            dragX_ = x;
            ::SetCapture(plot);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Positions outside the plot are ignored, so the drawn marker stops at the last
            // position inside it.
            if (::GetCapture() == plot && x >= plot_.left && x < plot_.right &&
                (dragLow_ || dragHigh_)) {
                dragX_ = x;
                RepaintPlot();
            }
            return 0;
        case WM_LBUTTONUP:
            if (::GetCapture() != plot) return 0;
            if (dragLow_ || dragHigh_)
                EndDrag(x);
            else
                ::ReleaseCapture();
            return 0;
        default:
            return ::CallWindowProcW(plotProcedure_, plot, message, wParam, lParam);
    }
}

}  // namespace vandrel::twain
#endif
