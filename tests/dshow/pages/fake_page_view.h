#pragma once
// A page dialog in memory: ranges, positions, texts and check marks by
// control id, hidden controls, and the notices sent, in order. Texts are
// translated by a small table of the test's own.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dshow/pages/page_view.h"

namespace vandrel::pages::test {

class FakePageView : public PageView {
  public:
    void SetRange(int slider, int lowest, int highest) override {
        ranges[slider] = {lowest, highest};
    }
    void SetPosition(int slider, int position) override { positions[slider] = position; }
    int Position(int slider) const override {
        const auto found = positions.find(slider);
        return found == positions.end() ? 0 : found->second;
    }
    void SetText(int control, const std::wstring& text) override { texts[control] = text; }
    std::optional<std::wstring> Text(int control) const override {
        const auto found = texts.find(control);
        if (found == texts.end()) return std::nullopt;
        return found->second;
    }
    void SetChecked(int control, bool on) override { checked[control] = on; }
    bool Checked(int control) const override {
        const auto found = checked.find(control);
        return found != checked.end() && found->second;
    }
    bool HasControl(int control) const override { return controls.count(control) != 0; }
    void Hide(int control) override { hidden.insert(control); }
    std::wstring Translate(const wchar_t* english) const override {
        const auto found = translations.find(english);
        return found == translations.end() ? english : found->second;
    }
    void Broadcast(PageNotice notice) override { notices.push_back(notice); }

    std::map<int, std::pair<int, int>> ranges;
    std::map<int, int> positions;
    std::map<int, std::wstring> texts;
    std::map<int, bool> checked;
    std::set<int> controls;  // the controls a dialog has beyond every page's
    std::set<int> hidden;
    std::map<std::wstring, std::wstring> translations;
    std::vector<PageNotice> notices;
};

}  // namespace vandrel::pages::test
