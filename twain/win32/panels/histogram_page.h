/*
 * Declares the panel that joins three message sources: the dialog's own messages through the map,
 * the plot control's through a replaced window procedure, and histograms posted from the pipeline
 * thread. The two static functions are entry points called from outside and find the page by a
 * context pointer or a window property. Apart from handOver_ and the window handle, the state is
 * meant for the window's thread.
 */
#pragma once
// CHistogramPage (dialog 127): a live histogram of the processed image,
// delivered by the camera's pipeline hook after every frame while the panel
// is visible, and the level range set by the markers, by typed values, once
// or continuously.
#if defined(_WIN32)
#include <array>

#include "dshow/pages_shared/histogram_levels.h"
#include "dshow/pages_shared/histogram_plot.h"
#include "dshow/pages_shared/win32/enter_key_hook.h"
#include "twain/panels/histogram_handover.h"
#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CHistogramPage final : public CBasePage<CHistogramPage> {
  public:
    enum { IDD = 127 };
    // These numbers lie in the range from WM_APP (0x8000) up, which Windows leaves to
    // applications, so they cannot collide with system messages.
    static constexpr UINT kMsgHistogram = 0x8001;  // wParam: the buffer index
    static constexpr UINT kMsgLeftEnter = 0x8003;
    static constexpr UINT kMsgRightEnter = 0x8004;

    CHistogramPage(const uint32_t* controls, PanelDevice* device);
    ~CHistogramPage() override;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CHistogramPage>(WM_INITDIALOG, &CHistogramPage::OnInitDialog),
            ui::OnMessage<CHistogramPage>(WM_COMMAND, &CHistogramPage::OnCommand),
            ui::OnMessage<CHistogramPage>(WM_VSCROLL, &CHistogramPage::OnVerticalScroll),
            ui::OnMessage<CHistogramPage>(kMsgHistogram, &CHistogramPage::OnHistogram),
            ui::OnMessage<CHistogramPage>(kMsgLeftEnter, &CHistogramPage::OnEnter),
            ui::OnMessage<CHistogramPage>(kMsgRightEnter, &CHistogramPage::OnEnter),
            ui::OnMessage<CHistogramPage>(WM_DESTROY, &CHistogramPage::OnDestroy),
        };
        return map;
    }
    void Refresh(int code) override;

  private:
    static void OnPipelineHistogram(const float luma[256], const float red[256],
                                    const float green[256], const float blue[256], void* context);
    static LRESULT CALLBACK PlotProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPlotMessage(HWND plot, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnVerticalScroll(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnHistogram(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnEnter(UINT message, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    ICam* Camera() const { return device() ? device()->Camera() : nullptr; }
    bool LevelRangeModes();
    void RegisterHook();
    void FillModeList();
    void ShowLevelMode();
    void RebuildChannelList();
    bool ReadLevels(pages::LevelRange& into);
    void WriteLevels();
    void ShowLevels();
    void EnableLevelControls(bool enable);
    void ApplyLevelMode();
    void StartOnce();
    void ApplyTypedLevel(bool left);
    void OnLevelEvent();
    void RepaintPlot();
    void PaintPlot(HDC dc);
    pages::LevelRange CameraLevels();
    pages::MarkerHit HitTest(int x, int y);
    void EndDrag(int x);

    int labelBand_ = 0;
    int gap_ = 2;
    HFONT labelFont_ = nullptr;
    // Shared by two threads: the pipeline delivers into it and the window's thread takes from it.
    HistogramHandOver handOver_;
    // Plot area in the control's client coordinates, without the label band; painting, hit tests
    // and dragging must use the same rectangle.
    pages::PlotRect plot_{0, 0, 0, 0};
    unsigned channel_ = pages::kChannelRgb;
    bool grayMode_ = false;
    // Set while a one-time adjustment runs on a camera with level modes; cleared by the next level
    // event that can be read.
    bool oncePending_ = false;
    bool colourCamera_ = true;
    bool dragLow_ = false, dragHigh_ = false;
    int dragX_ = 0;
    HWND plotWindow_ = nullptr;
    // The control's original procedure, needed for messages the page does not handle and for the
    // restore in the destructor.
    WNDPROC plotProcedure_ = nullptr;
    pages::EnterKeyHook leftEnter_{nullptr, kMsgLeftEnter, nullptr};
    pages::EnterKeyHook rightEnter_{nullptr, kMsgRightEnter, nullptr};
    // Levels last read, typed or dropped, and the source for the edits and for WriteLevels. They
    // can differ from the camera's after the level range is disabled.
    pages::LevelRange stored_;
    HistogramSet shown_;
};

}  // namespace vandrel::twain
#endif
