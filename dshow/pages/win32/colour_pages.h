#pragma once
// The colour pages: CColorBasePropertyPage holds their behaviour, the
// variant is the dialog (temperature and tint, or RGB gains); the one-shot
// white balance reports back to the page's window.
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CColorBasePropertyPage : public CMuiPropertyPage {
  protected:
    CColorBasePropertyPage(const char* pageClass, ::IUnknown* outer);
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    const int dialogId_;
};

class CColorTemptintPropertyPage final : public CColorBasePropertyPage {
  public:
    explicit CColorTemptintPropertyPage(::IUnknown* outer)
        : CColorBasePropertyPage("CColorTemptintPropertyPage", outer) {}
};

class CColorRgbPropertyPage final : public CColorBasePropertyPage {
  public:
    explicit CColorRgbPropertyPage(::IUnknown* outer)
        : CColorBasePropertyPage("CColorRgbPropertyPage", outer) {}
};

}  // namespace vandrel::pages
