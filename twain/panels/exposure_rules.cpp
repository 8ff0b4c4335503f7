/*
 * Holds the exposure decisions as plain functions: they take texts and numbers and return what to
 * show, enable or send, without touching a window or a camera. The two kinds of typed input are
 * parsed differently: the exposure time may be a decimal fraction, while the automatic exposure
 * edits take digits only. Range checks come after parsing, so a malformed text and a number out of
 * range can be told apart for the exposure time.
 */
#include "twain/panels/exposure_rules.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace vandrel::twain {
namespace {

constexpr int32_t kPolicyExposureOnly = 0;
constexpr int32_t kPolicyGainOnly = 2;
constexpr size_t kTypedLimit = 256;
constexpr uint16_t kGainWithoutGain = 500;

std::wstring Formatted(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return text;
}

// A decimal number (as the C library reads one) with nothing after it.
std::optional<double> ParseDecimal(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    const double value = std::wcstod(begin, &end);
    // wcstod also reads "inf" and "nan", which are refused here along with trailing characters.
    if (end == begin || *end != L'\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

ExposureEnabling ExposureControlsEnabled(bool autoOn, bool gainShown, int32_t policy) {
    // Without gain shown the policy is ignored, so automatic exposure always locks the time.
    if (!gainShown) return {!autoOn, false};
    return {!autoOn || policy == kPolicyGainOnly, !autoOn || policy == kPolicyExposureOnly};
}

std::wstring RealTimeText(uint32_t time) {
    return Formatted(L"%.3fms", time / 1000.0);
}

std::wstring GainLabel(uint16_t gain, uint16_t gainMin) {
    // A minimum of 0 would divide by zero and shows 0.00 instead. A gain of 250 with a minimum of
    // 100 shows 2.50.
    return Formatted(L"%.2f", gainMin ? static_cast<double>(gain) / gainMin : 0.0);
}

TypedTime ParseTypedTime(const std::wstring& typed, uint32_t timeMin, uint32_t timeMax) {
    const std::wstring text = typed.substr(0, kTypedLimit);
    if (text.empty()) return {TypedTimeError::kEmpty};
    const std::optional<double> ms = ParseDecimal(text);
    if (!ms) return {TypedTimeError::kInvalid};
    // "12.3456" becomes 12345.6 and is cut to 12345 µs.
    const double time = std::trunc(*ms * 1000.0);
    // Compared as doubles, so a huge number is refused before the cast to 32 bits could overflow.
    if (time < timeMin || time > timeMax) return {TypedTimeError::kOutOfRange};
    return {TypedTimeError::kNone, static_cast<uint32_t>(time)};
}

const wchar_t* TypedTimeMessage(TypedTimeError error) {
    switch (error) {
        case TypedTimeError::kEmpty:
            return L"The exposure time must not be empty.";
        case TypedTimeError::kInvalid:
            return L"The exposure time is invalid.";
        case TypedTimeError::kOutOfRange:
            return L"The exposure time is out of range.";
        case TypedTimeError::kNone:
            break;
    }
    return L"";
}

std::vector<PolicyItem> PolicyItems(bool gainShown) {
    // The single item keeps index 0, which is still the exposure-only policy.
    if (!gainShown) return {{L"Exposure Only", nullptr}};
    return {{L"Exposure Only", nullptr},
            {L"Exposure Preferred", L"Default"},
            {L"Gain Only", nullptr},
            {L"Gain Preferred", nullptr}};
}

const std::vector<AutoExposureRange>& AutoExposureRanges() {
    // The row order decides which bad field is reported first.
    static const std::vector<AutoExposureRange> ranges{
        {AutoExposureField::kTime, 1041, 1447, 10, 5000, 350, 5},
        {AutoExposureField::kGain, 1449, 1448, 100, 5000, 500, 5},
        {AutoExposureField::kThreshold, 1097, 1098, 2, 15, 5, 2},
        {AutoExposureField::kPercent, 1057, 1353, 1, 99, 10, 2},
    };
    return ranges;
}

std::optional<uint32_t> ParseUnsigned(const std::wstring& text) {
    // Ten digits cannot overflow the 64-bit sum, and the test after the loop cuts it to 32 bits.
    // Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}

AutoExposureCheck CheckAutoExposure(const AutoExposureTexts& texts, bool gainShown) {
    AutoExposureCheck check;
    // Set beforehand because the loop skips the gain row when gain is not shown.
    check.values.gain = kGainWithoutGain;
    for (const AutoExposureRange& range : AutoExposureRanges()) {
        if (range.field == AutoExposureField::kGain && !gainShown) continue;
        const std::wstring* text[] = {&texts.time, &texts.gain, &texts.threshold, &texts.percent};
        // The enum value indexes both this array and the one below, so their order must follow
        // AutoExposureField.
        const std::optional<uint32_t> value = ParseUnsigned(*text[static_cast<int>(range.field)]);
        if (!value || *value < range.min || *value > range.max) {
            // Fields after the failing one are not read, so the values are complete only when
            // failed is empty.
            check.failed = range.field;
            return check;
        }
        uint32_t* into[] = {&check.values.timeMs, &check.values.gain, &check.values.threshold,
                            &check.values.percent};
        *into[static_cast<int>(range.field)] = *value;
    }
    return check;
}

PeakMode PeakModeShown(int32_t cameraPercent, uint32_t remembered) {
    // A camera value of 0 or less, or above 99, means peak mode is off.
    if (cameraPercent >= 1 && cameraPercent <= 99)
        return {true, static_cast<uint32_t>(cameraPercent)};
    return {false, remembered};
}

}  // namespace vandrel::twain
