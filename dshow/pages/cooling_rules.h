#pragma once
// What the cooling page reads from and writes to the camera, apart from its
// windows. Temperatures are tenths of a degree Celsius on the camera side;
// the page's target field holds degrees with one decimal.
#include <optional>
#include <string>

#include "api/camera/camera_interfaces.h"

namespace vandrel::pages {

constexpr int32_t kLowestTarget = -500, kHighestTarget = 400;

struct FanState {
    bool enabled = false;
    int highest = 0;
    int position = 0;
};

struct CoolerState {
    bool exists = false;  // the radios are enabled
    bool on = false;
    bool targetEnabled() const { return exists && on; }
};

// What a refresh shows.
struct CoolingView {
    FanState fan;
    CoolerState cooler;
    std::wstring targetText;  // empty without a cooler
    int heating = 0;
};

CoolingView ReadCoolingView(ICam& camera);
// The cooler as get_TEC answers with `assumed` preset in its out value.
CoolerState ReadCooler(ICam& camera, int32_t assumed);

// The highest heating level, none when the option cannot be read.
std::optional<int> ReadHeatingMaximum(ICam& camera);

// The status lines' values: the sensor temperature in degrees and the
// cooling power in percent, each none when the camera cannot give it.
struct CoolingStatus {
    std::optional<double> temperature;
    std::optional<double> power;
};
CoolingStatus ReadCoolingStatus(ICam& camera);
// "%s: %.1f" of a translated label and a value.
std::wstring StatusLine(const wchar_t* label, double value);

// "On": switches the cooler on when it exists; the fan position the camera
// then reports, if any. None when nothing was switched.
struct CoolerSwitched {
    std::optional<int> fanPosition;
};
std::optional<CoolerSwitched> SwitchCoolerOn(ICam& camera);
// "Off": true when the cooler existed and was switched off.
bool SwitchCoolerOff(ICam& camera);
// The fan slider moved: the fan speed written, then the cooler as the
// camera reports it (none without a cooler).
std::optional<CoolerState> MoveFan(ICam& camera, int position);

enum class TargetOutcome {
    kDone,        // written, or nothing to write
    kInvalid,     // "The input value is invalid."
    kOutOfRange,  // "The input value is out of range [%.1f, %.1f]."
};
// The page's own number reader: the C library's wide-string-to-double
// conversion in the locale the page uses.
using WideToDouble = double (*)(const wchar_t* text, wchar_t** end);

// Applies the typed target (Apply or Enter): nothing while the cooler is
// off or has no target, or while the field is empty; otherwise the number
// in tenths, written when within -500..400.
TargetOutcome ApplyCoolingTarget(ICam& camera, const std::wstring& text, WideToDouble convert);

}  // namespace vandrel::pages
