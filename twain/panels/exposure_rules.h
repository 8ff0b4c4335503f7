#pragma once
// The exposure panels' and dialogs' rules: which of time and gain the user
// sets under automatic exposure, the texts of the time button and the gain
// label, the typed exposure time, and the automatic exposure dialog's
// policy list, ranges and checks. Times in microseconds unless named ms.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::twain {

// With automatic exposure on the policy decides: 0 exposure only (the gain is
// the user's), 2 gain only (the time is the user's), 1 and 3 neither. A
// failed policy read counts as 1.
struct ExposureEnabling {
    bool time;
    bool gain;
};
ExposureEnabling ExposureControlsEnabled(bool autoOn, bool gainShown, int32_t policy);

// "%.3fms" of the time; "%.2f" of gain / gain min.
std::wstring RealTimeText(uint32_t time);
std::wstring GainLabel(uint16_t gain, uint16_t gainMin);

// The exposure time typed in milliseconds (at most 256 characters read).
enum class TypedTimeError { kNone, kEmpty, kInvalid, kOutOfRange };
struct TypedTime {
    TypedTimeError error = TypedTimeError::kNone;
    uint32_t time = 0;  // truncated to whole µs
};
TypedTime ParseTypedTime(const std::wstring& text, uint32_t timeMin, uint32_t timeMax);
// The English message of an error (kNone: empty).
const wchar_t* TypedTimeMessage(TypedTimeError error);

// The automatic exposure policies offered, in list order (the index is the
// policy): English texts; the default's item is "%s (%s)" of two texts.
struct PolicyItem {
    const wchar_t* text;
    const wchar_t* suffix;  // null, or "Default"
};
std::vector<PolicyItem> PolicyItems(bool gainShown);

// The dialog's edits: one row per edit, in the order they are checked.
enum class AutoExposureField { kTime, kGain, kThreshold, kPercent };
struct AutoExposureRange {
    AutoExposureField field;
    int edit;
    int upDown;
    uint32_t min;
    uint32_t max;
    uint32_t byDefault;
    int textLimit;
};
const std::vector<AutoExposureRange>& AutoExposureRanges();

// The texts of the four edits as typed; the checked values, or the first
// field that fails (gain is not checked, and is 500, without gain shown).
struct AutoExposureTexts {
    std::wstring time, gain, threshold, percent;
};
struct AutoExposureValues {
    uint32_t timeMs = 0;
    uint32_t gain = 0;
    uint32_t threshold = 0;
    uint32_t percent = 0;
};
struct AutoExposureCheck {
    std::optional<AutoExposureField> failed;
    AutoExposureValues values;
};
AutoExposureCheck CheckAutoExposure(const AutoExposureTexts& texts, bool gainShown);

// The percent shown when the dialog opens: the camera's when it is 1..99
// (peak mode on), else the remembered one.
struct PeakMode {
    bool enabled;
    uint32_t percent;
};
PeakMode PeakModeShown(int32_t cameraPercent, uint32_t remembered);

// An unsigned decimal number filling the whole text.
std::optional<uint32_t> ParseUnsigned(const std::wstring& text);

}  // namespace vandrel::twain
