#pragma once
// The exposure page's texts of times and gains, and the "Exposure Time"
// dialog's typed time: milliseconds with decimals in an edit, microseconds
// on the camera.
#include <string>

namespace vandrel::pages {

enum class TypedTimeError { none, empty, invalid, outOfRange };

struct TypedTime {
    TypedTimeError error;
    unsigned time;  // µs, valid when error is none
};

// The text converted under the user's locale (its decimal separator), which
// must be consumed entirely; the time, truncated to whole µs, must lie in
// [timeMin, timeMax].
TypedTime ParseTypedTime(const std::wstring& text, unsigned timeMin, unsigned timeMax);

// The English error message of a refused text (null for none).
const wchar_t* TypedTimeMessage(TypedTimeError error);

// "%.3f" of the time in milliseconds, and the exposure button's "%.3fms".
std::wstring MillisecondsText(unsigned time);
std::wstring ExposureButtonText(unsigned time);

// The gain label: "%.2f" of the gain over the lowest gain (unity when the
// camera reports 0 as its lowest).
std::wstring GainLabelText(unsigned gain, unsigned gainMin);

// The range label "<Range>: [min, max] ms" with the (translated) word given;
// the word is text, never a format.
std::wstring TimeRangeText(const std::wstring& rangeWord, unsigned timeMin, unsigned timeMax);

}  // namespace vandrel::pages
