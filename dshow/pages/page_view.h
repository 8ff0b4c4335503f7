#pragma once
// A page's dialog as the page's rules see it: sliders, labels, check boxes
// and radio buttons by control id, the module's translations, and the
// notices that other pages of the frame receive. The Win32 pages answer it
// with their dialog window; native tests with a recording fake.
#include <initializer_list>
#include <optional>
#include <string>

namespace vandrel::pages {

// What a page tells the other pages of its frame (each a private message).
enum class PageNotice { kExpoTimeChanged, kFormatChanged, kSamplingChanged, kLowNoiseChanged };

class PageView {
  public:
    virtual ~PageView() = default;
    virtual void SetRange(int slider, int lowest, int highest) = 0;
    virtual void SetPosition(int slider, int position) = 0;
    virtual int Position(int slider) const = 0;
    virtual void SetText(int control, const std::wstring& text) = 0;
    // The control's text; none when it cannot be read.
    virtual std::optional<std::wstring> Text(int control) const = 0;
    virtual void SetChecked(int control, bool checked) = 0;
    virtual bool Checked(int control) const = 0;
    virtual bool HasControl(int control) const = 0;
    virtual void Hide(int control) = 0;
    // The translation of an English text (itself when there is none).
    virtual std::wstring Translate(const wchar_t* english) const = 0;
    virtual void Broadcast(PageNotice notice) = 0;
};

// Checks `chosen` and clears the other buttons of its group.
void CheckOneOf(PageView& view, std::initializer_list<int> group, int chosen);
// A slider and its label move together.
void ShowSliderValue(PageView& view, int slider, int label, int value);
// The gamma label: the value in hundredths, "%.2f".
std::wstring GammaText(int gamma);

}  // namespace vandrel::pages
