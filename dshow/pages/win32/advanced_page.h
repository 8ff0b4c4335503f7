#pragma once
// CAdvancedPropertyPage: conversion gain (its radios by model), sharpening
// strength, denoise level and dynamic defect-pixel correction. It re-reads
// the camera after a preset load and greys the conversion gain when the
// miscellaneous page picks an HDR pixel format.
#include "dshow/pages/advanced_rules.h"
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CAdvancedPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CAdvancedPropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void SetUpConversionGain();
    void Refresh();
    void ShowCgEnabling(const std::array<bool, kCgRadios>& enabled);
    void ShowDefect(int32_t word);
    void OnCommand(WORD id, WORD code);
    void OnSlider(HWND slider);

    CgForm form_ = CgForm::kNone;
};

dshow::CUnknown* CreateAdvancedPage(::IUnknown* outer, HRESULT* hr);

}  // namespace vandrel::pages
