/*
 * Runs a property page for the cooler, its target temperature, the fan and the heating, with a
 * status line renewed by a timer. Refresh reads the full state into the controls, while ShowStatus
 * renews just temperature and power. Buttons and sliders act on the camera at once, but the typed
 * target waits for Apply or the Enter key, which both end in ApplyTarget. Switching the cooler and
 * moving the fan can affect each other, so their handlers also update the other's controls.
 */
#include "dshow/pages/win32/cooling_page.h"

#include <cstdlib>
#include <string>

#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/dialog_controls.h"
#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

enum Control : int {
    kOn = 1036,
    kOff = 1038,
    kTarget = 1044,
    kTemperature = 1450,
    kPower = 1454,
    kFan = 1445,
    kHeating = 1444,
};
constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusPeriod = 1000;  // ms
constexpr int kTargetRoom = 256;

// Numbers as the user types them: the decimal mark of the user's locale
// stands for the C library's point, which is then no decimal mark at all.
double UserLocaleWcstod(const wchar_t* text, wchar_t** end) {
    // The point is the fallback when the locale gives no mark; the buffer is reset because a
    // failed call need not leave it intact.
    wchar_t mark[4] = L".";
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, mark, 4) == 0 || !mark[0])
        mark[0] = L'.';
    std::wstring local(text);
    // With a comma as the mark, "12,5" becomes "12.5" and gives 12.5, while in "12.5" the point
    // turns into a character no number contains, so parsing stops after 12. With a point as the
    // mark the text is unchanged.
    for (wchar_t& c : local) c = c == mark[0] ? L'.' : c == L'.' ? L'\x1' : c;
    wchar_t* localEnd = nullptr;
    const double value = std::wcstod(local.c_str(), &localEnd);
    // Each character was replaced by exactly one other, so the offset reached in the copy is also
    // valid in the caller's text.
    if (end) *end = const_cast<wchar_t*>(text) + (localEnd - local.c_str());
    return value;
}

}  // namespace

CCoolingPropertyPage::CCoolingPropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CCoolingPropertyPage"), outer) {
    // The message for Enter in the target edit; it must be set before WM_INITDIALOG hands
    // enterTarget_ to SubclassEnterKey.
    enterTarget_.message = PageMsgEnter1;
}

HRESULT CCoolingPropertyPage::OnActivate() {
    TranslatePage();
    const HWND dialog = Window();
    const std::optional<int> heating = Cam() ? ReadHeatingMaximum(*Cam()) : std::nullopt;
    EnableControl(dialog, kHeating, heating.has_value());
    // The range comes before Refresh, which sets the heating position within it.
    if (heating) SetSliderRange(dialog, kHeating, 0, *heating);
    Refresh();
    ::SetTimer(dialog, kStatusTimer, kStatusPeriod, nullptr);
    // Marked after Refresh: filling the target edit raises EN_CHANGE, which OnCommand would
    // otherwise take for typing and mark the page dirty.
    MarkActive();
    return S_OK;
}

void CCoolingPropertyPage::Refresh() {
    if (!Cam()) return;
    const HWND dialog = Window();
    const CoolingView view = ReadCoolingView(*Cam());
    EnableControl(dialog, kFan, view.fan.enabled);
    // A disabled fan slider keeps its old range and position.
    if (view.fan.enabled) {
        SetSliderRange(dialog, kFan, 0, view.fan.highest);
        SetSliderPosition(dialog, kFan, view.fan.position);
    }
    ShowCooler(view.cooler);
    EnableControl(dialog, kOn, view.cooler.exists);
    EnableControl(dialog, kOff, view.cooler.exists);
    SetControlText(dialog, kTarget, view.targetText);
    ShowStatus();
    SetSliderPosition(dialog, kHeating, view.heating);
}

void CCoolingPropertyPage::ShowCooler(const CoolerState& cooler) {
    const HWND dialog = Window();
    CheckControl(dialog, kOn, cooler.on);
    CheckControl(dialog, kOff, !cooler.on);
    // The target edit follows the cooler state, so each caller of ShowCooler also updates whether
    // it can be typed in.
    EnableControl(dialog, kTarget, cooler.targetEnabled());
}

void CCoolingPropertyPage::ShowStatus() {
    if (!Cam()) return;
    const CoolingStatus status = ReadCoolingStatus(*Cam());
    const HWND dialog = Window();
    // Without a temperature reading the line is cleared, whereas a missing power reading leaves
    // the last power text in place.
    SetControlText(dialog, kTemperature,
                   status.temperature
                       ? StatusLine(Text(L"Current Temperature"), *status.temperature)
                       : std::wstring());
    if (status.power)
        SetControlText(dialog, kPower, StatusLine(Text(L"Cooling Power"), *status.power));
}

HRESULT CCoolingPropertyPage::ApplyTarget() {
    // Cam() is dereferenced below without a test, so callers check it first.
    const std::wstring typed = ControlText(Window(), kTarget, kTargetRoom);
    const TargetOutcome outcome = ApplyCoolingTarget(*Cam(), typed, &UserLocaleWcstod);
    if (outcome == TargetOutcome::kDone) return S_OK;
    ::SetFocus(Control(kTarget));
    if (outcome == TargetOutcome::kInvalid)
        ErrorBox(L"The input value is invalid.", MB_ICONWARNING);
    else
        ErrorBox(L"The input value is out of range [%.1f, %.1f].", MB_ICONWARNING,
                 kLowestTarget / 10.0, kHighestTarget / 10.0);
    // The failure code reaches the caller of OnApplyChanges, so a rejected target is not reported
    // as applied.
    return E_UNEXPECTED;
}

HRESULT CCoolingPropertyPage::OnApplyChanges() {
    if (!Cam()) return E_POINTER;
    return ApplyTarget();
}

void CCoolingPropertyPage::OnCommand(WORD id, WORD code) {
    if (!Active() || !Cam()) return;
    if (id == kTarget && code == EN_CHANGE) {
        // SetDirty is called for the first change only, not for every keystroke.
        if (!Dirty()) SetDirty();
    } else if (id == kOn && code == BN_CLICKED) {
        // An empty result leaves the controls alone. Switching on may bring a fan position with
        // it, and the slider then follows.
        if (const std::optional<CoolerSwitched> switched = SwitchCoolerOn(*Cam())) {
            EnableControl(Window(), kTarget, true);
            if (switched->fanPosition) SetSliderPosition(Window(), kFan, *switched->fanPosition);
        }
    } else if (id == kOff && code == BN_CLICKED) {
        if (SwitchCoolerOff(*Cam())) EnableControl(Window(), kTarget, false);
    }
}

void CCoolingPropertyPage::OnSlider(HWND slider) {
    if (!Cam()) return;
    const int position = SliderPosition(slider);
    if (slider == Control(kFan)) {
        // If moving the fan yields a cooler state, the radios and the target edit are brought in
        // line with it.
        if (const std::optional<CoolerState> cooler = MoveFan(*Cam(), position))
            ShowCooler(*cooler);
    } else if (slider == Control(kHeating)) {
        Cam()->put_Option(VANDRELCAM_OPTION_HEAT, position);
    }
}

INT_PTR CCoolingPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SubclassEnterKey(enterTarget_, dialog, ::GetDlgItem(dialog, kTarget));
            // Breaks instead of returning, so the base page still gets WM_INITDIALOG.
            break;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_HSCROLL:
            OnSlider(reinterpret_cast<HWND>(lParam));
            return TRUE;
        case WM_TIMER:
            if (wParam == kStatusTimer) ShowStatus();
            return TRUE;
        case PageMsgEnter1:
            // Enter applies the target at once; the result is not needed, as ApplyTarget has
            // already shown any error.
            if (Cam()) ApplyTarget();
            return TRUE;
        case PageMsgRefresh:
            Refresh();
            return TRUE;
        default:
            break;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

dshow::CUnknown* CreateCoolingPage(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CCoolingPropertyPage>(outer, hr);
}

}  // namespace vandrel::pages
