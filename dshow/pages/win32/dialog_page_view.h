#pragma once
// The page rules' view of a page's dialog window: trackbars, texts and
// buttons by control id, the page's language, and the frame-wide notices
// as the pages' private messages.
#include <windows.h>

#include "dshow/pages/page_view.h"

namespace vandrel::pages {

class DialogPageView final : public PageView {
  public:
    DialogPageView(HWND dialog, LANGID langId) : dialog_(dialog), langId_(langId) {}

    void SetRange(int slider, int lowest, int highest) override;
    void SetPosition(int slider, int position) override;
    int Position(int slider) const override;
    void SetText(int control, const std::wstring& text) override;
    std::optional<std::wstring> Text(int control) const override;
    void SetChecked(int control, bool checked) override;
    bool Checked(int control) const override;
    bool HasControl(int control) const override;
    void Hide(int control) override;
    std::wstring Translate(const wchar_t* english) const override;
    void Broadcast(PageNotice notice) override;

  private:
    HWND Item(int control) const { return ::GetDlgItem(dialog_, control); }

    const HWND dialog_;
    const LANGID langId_;
};

// The message a notice travels as.
UINT NoticeMessage(PageNotice notice);

// The control and position of a trackbar's WM_HSCROLL (or WM_VSCROLL).
struct SliderMove {
    int slider;
    int position;
};
SliderMove SliderMoveOf(LPARAM trackbar);

}  // namespace vandrel::pages
