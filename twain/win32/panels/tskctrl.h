#pragma once
// CTskctrl: the panel host. A child window of the main dialog holding a
// vertical stack of panels, each under a one-line header with its title and
// an arrow; a click on a header expands or collapses its panel, the stack
// scrolls by bar, keys and wheel, and every panel's expanded state but the
// camera panel's is kept in the settings when the host goes.
#if defined(_WIN32)
#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "twain/panels/header_metrics.h"
#include "twain/panels/panel_catalogue.h"
#include "twain/panels/panel_device.h"
#include "twain/panels/panel_entry.h"
#include "twain/win32/window/window_impl.h"
#include "win/registry.h"

namespace vandrel::twain {

class CTskctrl final : public ui::CWindowImpl<CTskctrl> {
  public:
    static constexpr const wchar_t* kClassName = L"{00D1BF07-58B0-4742-B040-084A543A6A9F}";
    static constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;
    static constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    static constexpr DWORD kExStyle = WS_EX_LEFT;

    // Takes `headerFont` over; `notifyMessage` is posted on header clicks.
    CTskctrl(win::Registry& registry, HeaderMetrics metrics, HFONT headerFont, UINT notifyMessage);
    ~CTskctrl() override;

    // The host over `place` (parent client coordinates) of `parent`.
    HWND Create(HWND parent, const RECT& place);

    // A panel of the catalogue, its window made hidden inside the host;
    // appended at the end even when its window could not be made.
    void AddPanel(const PanelDescription& description, const win::WCHAR* title,
                  PanelDevice* device);
    // The entry rule for a panel object the caller made (with its window
    // already inside the host).
    void AddEntry(const win::WCHAR* title, const win::WCHAR* key, std::unique_ptr<Panel> panel);

    void RecalcLayout();
    void RepositionPanels();
    // Copies every entry's visible flag, to compare with later.
    void TakeVisibilitySnapshot();
    void UpdateIfVisibilityChanged();

    std::vector<PanelEntry>& Entries() { return entries_; }
    int PanelWidth() const { return panelWidth_; }
    const HeaderMetrics& Metrics() const { return metrics_; }

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CTskctrl>(WM_PAINT, &CTskctrl::OnPaint),
            ui::OnMessage<CTskctrl>(WM_ERASEBKGND, &CTskctrl::OnEraseBackground),
            ui::OnMessage<CTskctrl>(WM_LBUTTONUP, &CTskctrl::OnLeftButtonUp),
            ui::OnMessage<CTskctrl>(WM_VSCROLL, &CTskctrl::OnVerticalScroll),
            ui::OnMessage<CTskctrl>(WM_KEYDOWN, &CTskctrl::OnKeyDown),
            ui::OnMessage<CTskctrl>(WM_GETDLGCODE, &CTskctrl::OnGetDialogCode),
            ui::OnMessage<CTskctrl>(WM_MOUSEWHEEL, &CTskctrl::OnMouseWheel),
            ui::OnMessage<CTskctrl>(WM_SIZE, &CTskctrl::OnSize),
            ui::OnMessage<CTskctrl>(WM_DESTROY, &CTskctrl::OnDestroy),
        };
        return map;
    }

  private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnLeftButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnVerticalScroll(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnGetDialogCode(UINT, WPARAM, LPARAM, BOOL&) {
        return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    }
    LRESULT OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM type, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    void ScrollPanels(uint32_t code, int pixels);
    void PaintHeaders(HDC dc, const RECT& client);
    int ScrollPosition() const;

    win::Registry& registry_;
    UINT notifyMessage_;
    HeaderMetrics metrics_;
    int panelWidth_ = 0;
    HFONT headerFont_;
    std::vector<bool> visibilitySnapshot_;
    std::vector<PanelEntry> entries_;
};

}  // namespace vandrel::twain
#endif
