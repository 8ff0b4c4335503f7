#pragma once
// The precise frame-rate page: bandwidth and frame rate, refreshed when the
// miscellaneous page changes the format, the sampling or the low-noise mode.
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CPrecisePropertyPage final : public CMuiPropertyPage {
  public:
    explicit CPrecisePropertyPage(::IUnknown* outer)
        : CMuiPropertyPage(PageRowOf("CPrecisePropertyPage"), outer) {}

  protected:
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace vandrel::pages
