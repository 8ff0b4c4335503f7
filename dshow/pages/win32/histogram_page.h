#pragma once
// CHistogramPropertyPage, the "Histogram" page: the histogram of one colour
// channel, of the three colours or of gray, and the camera's level range
// set by dragging the plot's two markers, by typing, or automatically. A
// histogram is asked for on activation, "Refresh", "Auto" and a change of
// the camera's colour/gray output; it arrives through the hand-over.
#include <windows.h>

#include <memory>

#include "dshow/pages/histogram_handover.h"
#include "dshow/pages/win32/histogram_gdi.h"
#include "dshow/pages/win32/mui_property_page.h"
#include "dshow/pages_shared/histogram_levels.h"
#include "dshow/pages_shared/histogram_plot.h"
#include "dshow/pages_shared/win32/control_subclass.h"

namespace vandrel::pages {

class CHistogramPropertyPage : public CMuiPropertyPage {
  public:
    explicit CHistogramPropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT OnPlotMessage(HWND plot, UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog(HWND dialog);
    void OnCommand(int id, int code);
    void OnTyped(bool left);
    void OnNewData();
    void OnOutputChange(bool askHistogram);
    void RequestHistogram();
    void StopCallbacks();
    void RebuildChannelList();
    void ShowLevels();
    void RepaintPlot();

    MarkerHit HitTest(int x, int y);
    void OnSetCursor(HWND plot);
    void OnButtonDown(HWND plot, int x, int y);
    void OnMouseMove(HWND plot, int x);
    void OnButtonUp(HWND plot, int x);
    void Paint(HWND plot);
    void Draw(HDC dc);
    void DrawAxis(HDC dc);
    void DrawChannel(HDC dc, unsigned entry, const LevelRange& levels);

    GdiHandle<HFONT> labelFont_;
    int labelBand_ = 0;
    HistogramBlock hist_{};  // gray, red, green, blue
    PlotRect plot_{0, 0, 0, 0};
    unsigned channel_ = 4;
    int32_t grayMode_ = 0;
    bool dragLow_ = false;
    bool dragHigh_ = false;
    bool colourCamera_ = true;
    int dragX_ = 0;
    ControlSubclass plotControl_;
    EnterKeyHook enterLow_;
    EnterKeyHook enterHigh_;
    bool handOverOpen_ = false;
};

}  // namespace vandrel::pages
