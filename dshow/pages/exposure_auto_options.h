#pragma once
// The "Auto Exposure" dialog's values: the limits, threshold, policy and
// peak mode of automatic exposure, as read from the camera, reset to their
// defaults, checked in the dialog's order and written back; the peak-mode
// percentage is remembered in "AePercent" while peak mode is off.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "win/registry.h"

namespace vandrel::pages {

struct FieldLimits {
    unsigned min;
    unsigned max;
    unsigned defaultValue;
};
inline constexpr FieldLimits kAutoExpoTimeLimits{10, 5000, 350};   // ms
inline constexpr FieldLimits kAutoExpoGainLimits{100, 5000, 500};  // percent
inline constexpr FieldLimits kAutoExpoThresholdLimits{2, 15, 5};
inline constexpr FieldLimits kAutoExpoPercentLimits{1, 99, 10};
inline constexpr int32_t kDefaultPolicy = 1;

// What the dialog shows and edits. A field is empty when its edit holds no
// number.
struct AutoExpoFields {
    std::optional<unsigned> timeMs;
    std::optional<unsigned> gain;
    std::optional<unsigned> threshold;
    std::optional<unsigned> percent;
    bool peakEnabled = false;
    int32_t policy = kDefaultPolicy;  // the list's index
};

// The camera's values (presets where a getter fails); with peak mode off
// the remembered percentage is shown. Without the gain row the policy shown
// is "Exposure Only".
AutoExpoFields ReadAutoExpoFields(ICam& cam, win::Registry& registry, bool gainShown);

// "Defaults": nothing is written until OK.
void ResetAutoExpoFields(AutoExpoFields& fields, bool gainShown);

enum class AutoExpoField { none, time, gain, threshold, percent };

// The first field that is not acceptable, in the dialog's order.
AutoExpoField FirstInvalidField(const AutoExpoFields& fields, bool gainShown);

// OK on valid fields: the camera's limits, policy, threshold and peak mode,
// and the shown percentage into "AePercent".
void WriteAutoExpoFields(ICam& cam, win::Registry& registry, const AutoExpoFields& fields,
                         bool gainShown);

// "AePercent": a REG_DWORD of exactly 4 bytes, kept within 1..99; 10 when
// missing or of another form.
unsigned ReadAePercent(win::Registry& registry);
void WriteAePercent(win::Registry& registry, unsigned percent);

// A policy item: its English text and, for the default one, the English
// note shown in brackets ("%s (%s)"). Each part is translated on its own.
struct PolicyItem {
    const wchar_t* text;
    const wchar_t* note;  // null when none
};
std::vector<PolicyItem> PolicyItems(bool gainShown);

// The range labels "(<Range>:[min, max], <Default>:def<unit>)" with the
// (translated) words given as text.
std::wstring FieldRangeText(const std::wstring& rangeWord, const std::wstring& defaultWord,
                            const FieldLimits& limits, const wchar_t* unit);

}  // namespace vandrel::pages
