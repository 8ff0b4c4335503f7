#pragma once
// The white-balance region page: a scaled picture of the image area with
// the region in it, moved and resized with the mouse or moved by the arrow
// keys; the camera marks the region in the live video while the page is
// active.
#include <memory>

#include "dshow/pages/roi_page_rules.h"
#include "dshow/pages/win32/mui_property_page.h"
#include "dshow/pages_shared/win32/control_subclass.h"

namespace vandrel::pages {

class CRoiPropertyPage final : public CMuiPropertyPage {
  public:
    explicit CRoiPropertyPage(::IUnknown* outer);

  protected:
    HRESULT OnActivate() override;
    HRESULT OnDeactivate() override;
    INT_PTR OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    LRESULT OnAreaMessage(HWND area, UINT message, WPARAM wParam, LPARAM lParam);
    void SubclassArea(HWND area);
    void Draw(HWND area, HDC dc);
    void Redraw(HWND area);
    HCURSOR CursorFor(RoiHitPart part) const;
    int Tolerance() const;

    ControlSubclass area_;
    HCURSOR moveCursor_ = nullptr;  // a shared resource cursor: not destroyed
    std::unique_ptr<RoiPageRules> rules_;
};

}  // namespace vandrel::pages
