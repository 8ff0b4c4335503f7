/*
 * Keeps the cooling panel and the camera in step. User actions write to the camera and then adjust
 * the controls that depend on the change, while the reread code refills the whole panel from the
 * camera. Whether the camera has a cooler is found by calling get_TEC: a failure means that there
 * is none to switch or show. The timer refreshes only the power line.
 */
#include "twain/panels/cooling_rules.h"

#include <cmath>
#include <cwchar>

#include "twain/panels/panel_messages.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kTecVoltage = 0x20;
constexpr uint32_t kTecVoltageMax = 0x21;
constexpr size_t kLongestTypedText = 255;

}  // namespace

// The whole text must be one number, so "12 C" is invalid. "-12.34" gives -123.4 and is cut to
// -123 tenths; "40.05" is cut to 400 and still passes, while "40.1" gives 401 and is out of range.
TargetTemperature ParseTargetTemperature(const std::wstring& text) {
    if (text.empty()) return {TargetTemperature::kEmpty, 0};
    wchar_t* end = nullptr;
    const double degrees = std::wcstod(text.c_str(), &end);
    if (end == text.c_str() || *end != L'\0') return {TargetTemperature::kInvalid, 0};
    // Compared before the conversion so that huge or infinite numbers stay
    // out of range instead of overflowing the integer.
    const double tenths = std::trunc(degrees * 10);
    // Written as a negated test so that a typed "nan", which fails every comparison, is also
    // refused.
    if (!(tenths >= kLowestTargetTenths && tenths <= kHighestTargetTenths))
        return {TargetTemperature::kOutOfRange, 0};
    return {TargetTemperature::kValid, static_cast<int32_t>(tenths)};
}

void CoolingRules::OnInit() {
    view().StartTimer(kTimer, 1000);
}

void CoolingRules::OnCommand(int id, int notification) {
    ICam* cam = camera();
    if (!cam || notification != kClicked || (id != kOn && id != kOff)) return;
    int32_t on = 0;
    // Only the success of this call matters here; the old state is not used.
    if (cam->get_TEC(&on) < 0) return;
    cam->put_TEC(id == kOn ? 1 : 0);
    view().Enable(kTarget, id == kOn);
    // Switching the cooler on starts the fan.
    uint16_t fan = 0;
    if (id == kOn && cam->get_Fan(&fan) >= 0) view().SetPosition(kFan, fan);
}

void CoolingRules::OnScroll(int id) {
    ICam* cam = camera();
    if (!cam || id != kFan) return;
    cam->put_Fan(static_cast<uint16_t>(view().Position(kFan)));
    // A fan at 0 stops the cooler.
    int32_t on = 0;
    // Without a cooler the fan speed is still set, and the switch and target stay as they are.
    if (cam->get_TEC(&on) < 0) return;
    view().Check(kOn, on != 0);
    view().Check(kOff, on == 0);
    view().Enable(kTarget, on != 0);
}

void CoolingRules::OnTimer(int id) {
    if (id == kTimer) UpdateCoolingPower();
}

void CoolingRules::OnEnter() {
    // ApplyTargetTemperature uses the camera without a null check, as Reread does, so callers must
    // test it first.
    if (camera()) ApplyTargetTemperature();
}

void CoolingRules::OnCode(int code) {
    if (code == kCodeReread && camera()) Reread();
}

void CoolingRules::ApplyTargetTemperature() {
    ICam* cam = camera();
    int32_t on = 1;  // a failing call counts as on
    // With the cooler off, the typed text is neither checked nor sent.
    if (cam->get_TEC(&on) >= 0 && on == 0) return;
    std::wstring text = view().Text(kTarget);
    if (text.size() > kLongestTypedText) text.resize(kLongestTypedText);
    const TargetTemperature target = ParseTargetTemperature(text);
    switch (target.kind) {
        case TargetTemperature::kEmpty:
            return;
        case TargetTemperature::kValid:
            cam->put_TECTarget(target.tenths);
            return;
        case TargetTemperature::kInvalid:
            view().Focus(kTarget);
            view().ShowMessage(view().Translate(L"The input value is invalid."),
                               MessageIcon::kWarning);
            return;
        case TargetTemperature::kOutOfRange:
            view().Focus(kTarget);
            view().ShowMessage(
                FormatText(
                    view().Translate(L"The input value is out of range [%.1f, %.1f].").c_str(),
                    kLowestTargetTenths / 10.0, kHighestTargetTenths / 10.0),
                MessageIcon::kWarning);
            return;
    }
}

// The present cooler voltage as a percentage of the model's highest.
void CoolingRules::UpdateCoolingPower() {
    ICam* cam = camera();
    if (!cam) return;
    int32_t maximum = 0, voltage = 0;
    // A maximum of zero or less would spoil the division, so the line keeps its last text.
    if (cam->get_Option(kTecVoltageMax, &maximum) < 0 || maximum <= 0) return;
    if (cam->get_Option(kTecVoltage, &voltage) < 0) voltage = 0;
    if (voltage < 0) return;
    // A voltage of 60 with a maximum of 120 shows 50.0.
    view().SetText(kPowerLine, view().Translate(L"Cooling Power") +
                                   FormatText(L": %.1f", voltage * 100.0 / maximum));
}

void CoolingRules::Reread() {
    ICam* cam = camera();
    uint16_t fan = 0;
    if (cam->get_Fan(&fan) < 0) {
        view().Enable(kFan, false);
    } else {
        view().Enable(kFan, true);
        // The range goes before the position, since a trackbar limits its position to the range it
        // has.
        view().SetRange(kFan, 0, cam->get_FanMaxSpeed());
        view().SetPosition(kFan, fan);
    }
    int32_t on = 0;
    const bool hasCooler = cam->get_TEC(&on) >= 0;
    // Without a cooler both radios are cleared and disabled, not shown as off.
    view().Check(kOn, hasCooler && on != 0);
    view().Check(kOff, hasCooler && on == 0);
    view().Enable(kOn, hasCooler);
    view().Enable(kOff, hasCooler);
    view().Enable(kTarget, hasCooler && on != 0);
    int32_t target = 0;
    if (hasCooler && cam->get_TECTarget(&target) >= 0)
        view().SetText(kTarget, FormatText(L"%.1f", target / 10.0));
    else
        view().SetText(kTarget, std::wstring());
    // Fills the power line now instead of at the next timer tick.
    UpdateCoolingPower();
}

}  // namespace vandrel::twain
