#pragma once
// CCoolingPropertyPage: the cooler, its target temperature, the fan and the
// heating, with the sensor temperature and the cooling power read once a
// second. The typed target is the one staged value of the pages: it is
// written on Apply or on Enter in its field.
#include "dshow/pages/cooling_rules.h"
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CCoolingPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CCoolingPropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnActivate() override;
    HRESULT OnApplyChanges() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void Refresh();
    void ShowStatus();
    void ShowCooler(const CoolerState& cooler);
    void OnCommand(WORD id, WORD code);
    void OnSlider(HWND slider);
    // The typed target written, or the error shown (E_UNEXPECTED).
    HRESULT ApplyTarget();

    EnterKeyHook enterTarget_;
};

dshow::CUnknown* CreateCoolingPage(::IUnknown* outer, HRESULT* hr);

}  // namespace vandrel::pages
