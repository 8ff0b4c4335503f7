/*
 * Turns what the cooling page shows and does into camera calls and hands back plain values, so no
 * window is touched here. A refresh goes through ReadCoolingView, the status lines through
 * ReadCoolingStatus, and the user's actions through the switch, fan and target functions. Nothing
 * is kept between calls: each function asks the camera again. For the fan, the cooler and its
 * target, only E_NOTIMPL means that the part does not exist; other failures count as present.
 */
#include "dshow/pages/cooling_rules.h"

#include <cmath>
#include <cwchar>

#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

constexpr size_t kTargetChars = 256;

// The cooler exists unless get_TEC without a value answers E_NOTIMPL.
bool CoolerExists(ICam& camera) {
    return camera.get_TEC(nullptr) != E_NOTIMPL;
}

std::wstring OneDecimal(double value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.1f", value);
    return text;
}

FanState ReadFan(ICam& camera) {
    uint16_t speed = 0;
    FanState fan;
    // Without a fan the default state goes back: disabled, with a range and position of 0.
    if (camera.get_Fan(&speed) == E_NOTIMPL) return fan;
    fan.enabled = true;
    fan.highest = static_cast<int>(camera.get_FanMaxSpeed());
    fan.position = speed;
    return fan;
}

}  // namespace

CoolerState ReadCooler(ICam& camera, int32_t assumed) {
    int32_t on = assumed;
    CoolerState cooler;
    // The preset decides when get_TEC fails with another code and leaves `on` alone:
    // ReadCoolingView passes 0 and shows the cooler as off, while MoveFan and ApplyCoolingTarget
    // pass 1 and carry on as if it were on.
    cooler.exists = camera.get_TEC(&on) != E_NOTIMPL;
    cooler.on = on != 0;
    return cooler;
}

CoolingView ReadCoolingView(ICam& camera) {
    CoolingView view;
    view.fan = ReadFan(camera);
    view.cooler = ReadCooler(camera, 0);
    if (view.cooler.exists) {
        int32_t target = 0;
        camera.get_TECTarget(&target);
        // A target of -105 tenths is shown as -10.5.
        view.targetText = OneDecimal(target / 10.0);
    }
    int32_t heat = 0;
    camera.get_Option(VANDRELCAM_OPTION_HEAT, &heat);
    view.heating = heat;
    return view;
}

std::optional<int> ReadHeatingMaximum(ICam& camera) {
    int32_t highest = 0;
    if (camera.get_Option(VANDRELCAM_OPTION_HEAT_MAX, &highest) < 0) return std::nullopt;
    return highest;
}

CoolingStatus ReadCoolingStatus(ICam& camera) {
    CoolingStatus status;
    int16_t temperature = 0;
    if (camera.get_Temperature(&temperature) >= 0) status.temperature = temperature / 10.0;
    int32_t highest = 0;
    camera.get_Option(VANDRELCAM_OPTION_TEC_VOLTAGE_MAX, &highest);
    // Keeps the division below from a zero or negative maximum; the power then stays empty while
    // the temperature is still returned.
    if (highest <= 0) return status;
    int32_t voltage = 0;
    camera.get_Option(VANDRELCAM_OPTION_TEC_VOLTAGE, &voltage);
    if (voltage < 0) return status;
    // The factor 100.0 makes this a floating-point division: 3 of 8 gives 37.5 percent, not 0.
    status.power = voltage * 100.0 / highest;
    return status;
}

std::wstring StatusLine(const wchar_t* label, double value) {
    wchar_t text[256];
    std::swprintf(text, 256, L"%ls: %.1f", label, value);
    return text;
}

std::optional<CoolerSwitched> SwitchCoolerOn(ICam& camera) {
    if (!CoolerExists(camera)) return std::nullopt;
    camera.put_TEC(1);
    CoolerSwitched switched;
    uint16_t speed = 0;
    if (camera.get_Fan(&speed) >= 0) switched.fanPosition = speed;
    return switched;
}

bool SwitchCoolerOff(ICam& camera) {
    if (!CoolerExists(camera)) return false;
    camera.put_TEC(0);
    return true;
}

std::optional<CoolerState> MoveFan(ICam& camera, int position) {
    camera.put_Fan(static_cast<uint16_t>(position));
    const CoolerState cooler = ReadCooler(camera, 1);
    if (!cooler.exists) return std::nullopt;
    return cooler;
}

TargetOutcome ApplyCoolingTarget(ICam& camera, const std::wstring& text, WideToDouble convert) {
    if (!ReadCooler(camera, 1).on) return TargetOutcome::kDone;
    // Asked without an out value, just to learn whether the camera has a target at all.
    if (camera.get_TECTarget(nullptr) == E_NOTIMPL) return TargetOutcome::kDone;
    const std::wstring typed = text.substr(0, kTargetChars);
    if (typed.empty()) return TargetOutcome::kDone;
    wchar_t* end = nullptr;
    const double value = convert(typed.c_str(), &end);
    // The number must use up the whole text: "12x" stops at the x, and text without a number
    // leaves `end` at its start. NaN has to be caught here, since both range comparisons below are
    // false for it.
    if (!end || *end != L'\0' || end == typed.c_str() || std::isnan(value))
        return TargetOutcome::kInvalid;
    // Compared before the conversion to an integer, so that a huge number
    // is refused rather than wrapped.
    const double tenths = std::trunc(value * 10);
    // The limits apply to the truncated tenths: -50.07 becomes -500 and is accepted, 41 becomes
    // 410 and is refused.
    if (tenths < kLowestTarget || tenths > kHighestTarget) return TargetOutcome::kOutOfRange;
    camera.put_TECTarget(static_cast<int32_t>(tenths));
    return TargetOutcome::kDone;
}

}  // namespace vandrel::pages
