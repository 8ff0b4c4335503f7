#pragma once
// CExposurePropertyPage, the "Exposure" page: auto exposure and its target,
// the exposure time on a cube-root slider (typed exactly in the "Exposure
// Time" dialog) and the analogue gain; "Options..." opens the "Auto
// Exposure" dialog. An exposure callback keeps the controls in step while
// auto exposure runs.
#include <windows.h>

#include <cstdint>

#include "dshow/pages/win32/mui_property_page.h"
#include "dshow/pages_shared/win32/control_subclass.h"

namespace vandrel::pages {

class CExposurePropertyPage : public CMuiPropertyPage {
  public:
    explicit CExposurePropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT OnTimeButtonMessage(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintTimeButton(HWND button);
    void SetHover(HWND button, bool hover);

    void SetUpSliders();
    void Refresh();
    void OnCameraEvent();
    void ApplyEnabling();
    void OnCommand(int id);
    void OnSlider(HWND slider);
    void RefreshTimeButton();
    void ShowTarget(unsigned target);
    void ShowGain(unsigned gain);
    void MoveTimeSlider(unsigned time);
    void ApplyDefaults();
    void OpenTimeDialog();
    void OpenOptionsDialog();
    int32_t Policy() const;

    bool gainShown_ = true;
    bool hover_ = false;
    ControlSubclass timeButton_;
    unsigned expoTime_ = 0;
    unsigned shownRealTime_ = 0;
    unsigned timeMin_ = 0;
    unsigned timeMax_ = 0;
    unsigned timeDefault_ = 0;
    uint16_t gainMin_ = 0;
    uint16_t gainMax_ = 0;
    uint16_t gainDefault_ = 0;
};

}  // namespace vandrel::pages
