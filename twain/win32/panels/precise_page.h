#pragma once
// CPrecisePage: the frame rate of a camera with a bandwidth and a precise
// frame rate: the bandwidth in percent and the frame rate in tenths of a
// frame per second between the limits the camera gives for the bandwidth.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"

namespace vandrel::twain {

class CPrecisePage final : public CBasePage<CPrecisePage> {
  public:
    enum { IDD = 1545 };
    using CBasePage::CBasePage;

    void Refresh(int code) override;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<CPrecisePage>(WM_INITDIALOG, &CPrecisePage::OnInitDialog),
            ui::OnMessage<CPrecisePage>(WM_HSCROLL, &CPrecisePage::OnHScroll),
        };
        return map;
    }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnHScroll(UINT, WPARAM, LPARAM slider, BOOL& handled);
    // The frame-rate slider's range, its label and position from the camera.
    void UpdateFrameRateRange(ICam& camera);
};

}  // namespace vandrel::twain
#endif
