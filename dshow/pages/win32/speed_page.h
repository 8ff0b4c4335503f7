#pragma once
// The speed page: the camera's speed levels on one slider.
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CSpeedPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CSpeedPropertyPage(::IUnknown* outer)
        : CMuiPropertyPage(PageRowOf("CSpeedPropertyPage"), outer) {}

  protected:
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace vandrel::pages
