#pragma once
// The global page: the white-balance mode the filter opens its camera in.
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CGlobalPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CGlobalPropertyPage(::IUnknown* outer)
        : CMuiPropertyPage(PageRowOf("CGlobalPropertyPage"), outer) {}

  protected:
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace vandrel::pages
