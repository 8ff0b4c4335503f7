#pragma once
// The miscellaneous pages: one behaviour, nine dialogs. What the page needs
// of the model (its flag word, its own pixel formats) is read at connection
// from the library's camera that the filter holds.
#include "dshow/pages/misc_page_rules.h"
#include "dshow/pages/win32/mui_property_page.h"

namespace vandrel::pages {

class CMiscPropertyPage : public CMuiPropertyPage {
  protected:
    CMiscPropertyPage(const char* pageClass, ::IUnknown* outer);
    HRESULT OnConnect(::IUnknown* object) override;
    HRESULT OnActivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    const MiscVariant& variant_;
    MiscCameraFacts facts_;
};

#define VANDREL_MISC_PAGE(name)                                               \
    class name final : public CMiscPropertyPage {                             \
      public:                                                                 \
        explicit name(::IUnknown* outer) : CMiscPropertyPage(#name, outer) {} \
    };
VANDREL_MISC_PAGE(CMisc2PropertyPage)
VANDREL_MISC_PAGE(CMisc2BitDepthPropertyPage)
VANDREL_MISC_PAGE(CMisc2FormatPropertyPage)
VANDREL_MISC_PAGE(CMisc4PropertyPage)
VANDREL_MISC_PAGE(CMisc4BitDepthPropertyPage)
VANDREL_MISC_PAGE(CMisc4FormatPropertyPage)
VANDREL_MISC_PAGE(CMisc5PropertyPage)
VANDREL_MISC_PAGE(CMisc5BitDepthPropertyPage)
VANDREL_MISC_PAGE(CMisc5FormatPropertyPage)
#undef VANDREL_MISC_PAGE

}  // namespace vandrel::pages
