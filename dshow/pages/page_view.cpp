/*
 * Combines single PageView calls into steps that several pages share, keeping no state.
 */
#include "dshow/pages/page_view.h"

#include <cwchar>

namespace vandrel::pages {

void CheckOneOf(PageView& view, std::initializer_list<int> group, int chosen) {
    // A `chosen` outside the group clears every button.
    for (const int button : group) view.SetChecked(button, button == chosen);
}

void ShowSliderValue(PageView& view, int slider, int label, int value) {
    view.SetPosition(slider, value);
    view.SetText(label, std::to_wstring(value));
}

std::wstring GammaText(int gamma) {
    wchar_t text[32];
    // 100 gives "1.00".
    std::swprintf(text, 32, L"%.2f", gamma * 0.01);
    return text;
}

}  // namespace vandrel::pages
