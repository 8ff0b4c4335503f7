/*
 * Moves the automatic-exposure settings between the camera, the registry and the AutoExpoFields
 * value that the dialog edits. Reading fills that value, a reset changes nothing but it,
 * FirstInvalidField checks it and WriteAutoExpoFields sends it out. Writing dereferences the
 * optional fields, so it must follow a check that returned none. `gainShown` has to be the same in
 * every step, because it decides whether gain and policy count.
 */
#include "dshow/pages/exposure_auto_options.h"

#include <algorithm>
#include <cstring>

#include "vandrelcam.h"

namespace vandrel::pages {
namespace {

const win::WCHAR* const kSettingsKey = VWTEXT("Software\\Vandrel\\dshow");
const win::WCHAR* const kAePercentName = VWTEXT("AePercent");

int32_t OptionOr(ICam& cam, uint32_t id, int32_t preset) {
    int32_t value = preset;
    cam.get_Option(id, &value);
    return value;
}

// An empty field is outside every range; both limits belong to the range.
bool Within(const std::optional<unsigned>& value, const FieldLimits& limits) {
    return value && *value >= limits.min && *value <= limits.max;
}

}  // namespace

AutoExpoFields ReadAutoExpoFields(ICam& cam, win::Registry& registry, bool gainShown) {
    // The camera's time is in microseconds and the field's in milliseconds, so the default 350 is
    // preset as 350000. The division below drops the remainder: 350999 is shown as 350.
    uint32_t maxTime = kAutoExpoTimeLimits.defaultValue * 1000;
    uint16_t maxGain = kAutoExpoGainLimits.defaultValue;
    cam.get_MaxAutoExpoTimeAGain(&maxTime, &maxGain);
    AutoExpoFields fields;
    fields.timeMs = maxTime / 1000;
    fields.gain = maxGain;
    fields.policy = OptionOr(cam, VANDRELCAM_OPTION_AUTOEXP_POLICY, kDefaultPolicy);
    fields.threshold = static_cast<unsigned>(
        OptionOr(cam, VANDRELCAM_OPTION_AUTOEXP_THRESHOLD,
                 static_cast<int32_t>(kAutoExpoThresholdLimits.defaultValue)));
    const int32_t percent = OptionOr(cam, VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT,
                                     static_cast<int32_t>(kAutoExpoPercentLimits.defaultValue));
    // Peak mode has no switch of its own: a percentage outside 1..99 means off, and
    // WriteAutoExpoFields writes 0 for that. The number shown then comes from the registry, as the
    // camera no longer holds one.
    fields.peakEnabled = percent >= 1 && percent <= 99;
    fields.percent = fields.peakEnabled ? static_cast<unsigned>(percent) : ReadAePercent(registry);
    // Policy 0 is the only item PolicyItems lists without the gain row, so another index would
    // select nothing.
    if (!gainShown) fields.policy = 0;
    return fields;
}

void ResetAutoExpoFields(AutoExpoFields& fields, bool gainShown) {
    // Without the gain row the policy must stay at 0 and the gain is not shown, so both are left
    // alone.
    if (gainShown) {
        fields.policy = kDefaultPolicy;
        fields.gain = kAutoExpoGainLimits.defaultValue;
    }
    fields.timeMs = kAutoExpoTimeLimits.defaultValue;
    fields.threshold = kAutoExpoThresholdLimits.defaultValue;
    fields.peakEnabled = false;
    fields.percent = kAutoExpoPercentLimits.defaultValue;
}

AutoExpoField FirstInvalidField(const AutoExpoFields& fields, bool gainShown) {
    if (!Within(fields.timeMs, kAutoExpoTimeLimits)) return AutoExpoField::time;
    if (gainShown && !Within(fields.gain, kAutoExpoGainLimits)) return AutoExpoField::gain;
    if (!Within(fields.threshold, kAutoExpoThresholdLimits)) return AutoExpoField::threshold;
    if (!fields.percent || *fields.percent == 0) return AutoExpoField::percent;
    return AutoExpoField::none;
}

void WriteAutoExpoFields(ICam& cam, win::Registry& registry, const AutoExpoFields& fields,
                         bool gainShown) {
    // Time and gain go to the camera in one call. Without the gain row the default of 500 is sent,
    // and the gain field is not read, as it may be empty.
    const unsigned gain = gainShown ? *fields.gain : kAutoExpoGainLimits.defaultValue;
    cam.put_MaxAutoExpoTimeAGain(*fields.timeMs * 1000, static_cast<uint16_t>(gain));
    // Without the gain row the policy 0 in the fields only serves the list, so the camera keeps
    // its own.
    if (gainShown) cam.put_Option(VANDRELCAM_OPTION_AUTOEXP_POLICY, fields.policy);
    cam.put_Option(VANDRELCAM_OPTION_AUTOEXP_THRESHOLD, static_cast<int32_t>(*fields.threshold));
    cam.put_Option(VANDRELCAM_OPTION_AUTOEXPOSURE_PERCENT,
                   fields.peakEnabled ? static_cast<int32_t>(*fields.percent) : 0);
    // Stored in both modes, so that a percentage entered with peak mode off is there at the next
    // reading.
    WriteAePercent(registry, *fields.percent);
}

unsigned ReadAePercent(win::Registry& registry) {
    win::RegKeyHolder key(registry);
    if (key.Open(win::RegRoot::kCurrentUser, kSettingsKey) != win::kErrorSuccess)
        return kAutoExpoPercentLimits.defaultValue;
    win::BYTE bytes[4] = {};
    win::DWORD type = 0;
    // Goes in as the buffer's size and comes back as the stored length, which the check below
    // needs to refuse shorter data.
    win::DWORD size = sizeof bytes;
    if (registry.QueryValue(key.get(), kAePercentName, &type, bytes, &size) != win::kErrorSuccess ||
        type != win::kRegDword || size != sizeof bytes)
        return kAutoExpoPercentLimits.defaultValue;
    win::DWORD value = 0;
    std::memcpy(&value, bytes, sizeof value);
    // A stored 0 becomes 1 and 250 becomes 99, so the result always lies within the peak-mode
    // range.
    return std::clamp<win::DWORD>(value, kAutoExpoPercentLimits.min, kAutoExpoPercentLimits.max);
}

void WriteAePercent(win::Registry& registry, unsigned percent) {
    win::RegKeyHolder key(registry);
    if (key.Create(win::RegRoot::kCurrentUser, kSettingsKey) != win::kErrorSuccess) return;
    const win::DWORD value = percent;
    win::BYTE bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    registry.SetValue(key.get(), kAePercentName, win::kRegDword, bytes, sizeof bytes);
}

std::vector<PolicyItem> PolicyItems(bool gainShown) {
    // An item's position is its policy number, so the order must not change: the item with the
    // note stands at kDefaultPolicy, index 1.
    std::vector<PolicyItem> items{{L"Exposure Only", nullptr}};
    if (gainShown) {
        items.push_back({L"Exposure Preferred", L"Default"});
        items.push_back({L"Gain Only", nullptr});
        items.push_back({L"Gain Preferred", nullptr});
    }
    return items;
}

std::wstring FieldRangeText(const std::wstring& rangeWord, const std::wstring& defaultWord,
                            const FieldLimits& limits, const wchar_t* unit) {
    // The time limits with the unit "ms" give "(Range:[10, 5000], Default:350ms)".
    return L"(" + rangeWord + L":[" + std::to_wstring(limits.min) + L", " +
           std::to_wstring(limits.max) + L"], " + defaultWord + L":" +
           std::to_wstring(limits.defaultValue) + unit + L")";
}

}  // namespace vandrel::pages
