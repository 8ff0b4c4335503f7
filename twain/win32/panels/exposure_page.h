#pragma once
// The exposure panels: CExposureBasePage holds all their behaviour (auto
// exposure, its target, the exposure time on the cube-root slider and the
// real time on the time button, the gain, the defaults, and the two
// dialogs); CExposurePage (dialog 125) shows the gain, CExposureGHPage
// (dialog 1583) does not.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"
#include "twain/win32/panels/time_button.h"

namespace vandrel::twain {

// What the "Exposure Time" dialog reads of and does to its panel.
class ExposureTimeOwner {
  public:
    virtual uint32_t TimeMin() const = 0;
    virtual uint32_t TimeMax() const = 0;
    virtual uint32_t ExpoTime() const = 0;
    virtual ICam* OwnerCamera() = 0;
    // The typed time confirmed: to the camera, the button and the slider.
    virtual void ApplyTypedTime(uint32_t time) = 0;

  protected:
    ~ExposureTimeOwner() = default;
};

template <class T>
class CExposureBasePage : public CBasePage<T>, public ExposureTimeOwner {
  public:
    using CBasePage<T>::CBasePage;

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<T>(WM_INITDIALOG, &CExposureBasePage::OnInitDialog),
            ui::OnMessage<T>(WM_COMMAND, &CExposureBasePage::OnCommand),
            ui::OnMessage<T>(WM_HSCROLL, &CExposureBasePage::OnHorizontalScroll),
        };
        return map;
    }
    void Refresh(int code) override;

    uint32_t TimeMin() const override { return timeMin_; }
    uint32_t TimeMax() const override { return timeMax_; }
    uint32_t ExpoTime() const override { return expoTime_; }
    ICam* OwnerCamera() override { return Camera(); }
    void ApplyTypedTime(uint32_t time) override;

  private:
    static constexpr bool GainShown() { return T::kGainShown; }
    HWND Dialog() const { return this->m_hWnd; }
    ICam* Camera() const { return this->device() ? this->device()->Camera() : nullptr; }

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnHorizontalScroll(UINT, WPARAM, LPARAM lParam, BOOL&);

    void ReadRanges(ICam& camera);
    void ReadValues(ICam& camera);
    void ReadChanges(ICam& camera);
    void UpdateEnabling();
    void RefreshTimeButton();
    void ShowTarget(uint16_t target);
    void ShowTime(uint32_t time);
    void ShowGain(uint16_t gain);
    void Defaults();
    void SwitchAutoExposure();
    void OpenOptions();

    TimeButton timeButton_;
    uint32_t expoTime_ = 0;
    uint32_t shownRealTime_ = 0;
    uint32_t timeMin_ = 0, timeMax_ = 0, timeDefault_ = 0;
    uint16_t gainMin_ = 100, gainMax_ = 100, gainDefault_ = 100;
};

class CExposurePage final : public CExposureBasePage<CExposurePage> {
  public:
    enum { IDD = 125 };
    static constexpr bool kGainShown = true;
    using CExposureBasePage::CExposureBasePage;
};

class CExposureGHPage final : public CExposureBasePage<CExposureGHPage> {
  public:
    enum { IDD = 1583 };
    static constexpr bool kGainShown = false;
    using CExposureBasePage::CExposureBasePage;
};

}  // namespace vandrel::twain
#endif
