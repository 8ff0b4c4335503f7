/*
 * Carries out on a real dialog what the page rules ask of their view: a control's id goes to a
 * window call or message, with the handle looked up afresh and never kept. Notices leave through
 * Broadcast, where NoticeMessage picks the private message that the pages receive. SliderMoveOf
 * goes the other way and turns a trackbar's handle into the id and position that the rules work
 * with.
 */
#include "dshow/pages/win32/dialog_page_view.h"

#include <commctrl.h>

#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/page_broadcast.h"
#include "dshow/pages/win32/page_texts.h"

namespace vandrel::pages {

namespace {
// Captions longer than this are read cut.
constexpr int kLongestText = 1024;
}  // namespace

void DialogPageView::SetRange(int slider, int lowest, int highest) {
    // One limit after the other: the range message packs 16-bit halves.
    ::SendMessageW(Item(slider), TBM_SETRANGEMIN, FALSE, lowest);
    ::SendMessageW(Item(slider), TBM_SETRANGEMAX, TRUE, highest);
}

void DialogPageView::SetPosition(int slider, int position) {
    ::SendMessageW(Item(slider), TBM_SETPOS, TRUE, position);
}

int DialogPageView::Position(int slider) const {
    return static_cast<int>(::SendMessageW(Item(slider), TBM_GETPOS, 0, 0));
}

void DialogPageView::SetText(int control, const std::wstring& text) {
    ::SetDlgItemTextW(dialog_, control, text.c_str());
}

std::optional<std::wstring> DialogPageView::Text(int control) const {
    HWND item = Item(control);
    if (!item) return std::nullopt;
    wchar_t text[kLongestText + 1] = {};
    ::SetLastError(0);
    const int length = ::GetWindowTextW(item, text, kLongestText + 1);
    // A length of 0 means an empty caption or a failed read; only the last error, cleared before
    // the call, tells them apart.
    if (length == 0 && ::GetLastError() != 0) return std::nullopt;
    return std::wstring(text, length);
}

void DialogPageView::SetChecked(int control, bool checked) {
    ::CheckDlgButton(dialog_, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool DialogPageView::Checked(int control) const {
    // The third state of a three-state box counts as not checked.
    return ::IsDlgButtonChecked(dialog_, control) == BST_CHECKED;
}

bool DialogPageView::HasControl(int control) const {
    return Item(control) != nullptr;
}

void DialogPageView::Hide(int control) {
    ::ShowWindow(Item(control), SW_HIDE);
}

std::wstring DialogPageView::Translate(const wchar_t* english) const {
    return PageText(english, langId_);
}

void DialogPageView::Broadcast(PageNotice notice) {
    BroadcastToPages(dialog_, NoticeMessage(notice));
}

UINT NoticeMessage(PageNotice notice) {
    switch (notice) {
        case PageNotice::kExpoTimeChanged:
            return PageMsgExpoTimeChanged;
        case PageNotice::kFormatChanged:
            return PageMsgFormatChanged;
        case PageNotice::kSamplingChanged:
            return PageMsgSamplingChanged;
        case PageNotice::kLowNoiseChanged:
            return PageMsgLowNoiseChanged;
    }
    // A notice without a case of its own travels as the general refresh.
    return PageMsgRefresh;
}

SliderMove SliderMoveOf(LPARAM trackbar) {
    HWND window = reinterpret_cast<HWND>(trackbar);
    // The position is asked of the trackbar because the scroll message carries it only for thumb
    // moves, and then in 16 bits.
    return {::GetDlgCtrlID(window), static_cast<int>(::SendMessageW(window, TBM_GETPOS, 0, 0))};
}

}  // namespace vandrel::pages
