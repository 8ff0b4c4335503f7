/*
 * Converts exposure times and gains between the camera's whole numbers and the texts on the page.
 * ParseTypedTime turns milliseconds into microseconds, and MillisecondsText goes the other way and
 * serves the button and range texts. Both directions follow the C library's current locale, so a
 * shown time can be typed back as long as that locale stays the same.
 */
#include "dshow/pages/exposure_time_entry.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace vandrel::pages {

TypedTime ParseTypedTime(const std::wstring& text, unsigned timeMin, unsigned timeMax) {
    if (text.empty()) return {TypedTimeError::empty, 0};
    wchar_t* end = nullptr;
    // The conversion skips blanks before the number but not after it, so "10 " counts as invalid.
    const double milliseconds = std::wcstod(text.c_str(), &end);
    // "inf" and "nan" are numbers to the conversion but no time.
    if (end == text.c_str() || *end != L'\0' || !std::isfinite(milliseconds))
        return {TypedTimeError::invalid, 0};
    // Compared before the truncation, so that a huge value cannot overflow it.
    const double micro = std::trunc(milliseconds * 1000.0);
    // The limits are microseconds and meet the truncated value: "1.2345" becomes 1234, and
    // "0.0999" becomes 99, which a minimum of 100 refuses.
    if (micro < timeMin || micro > timeMax) return {TypedTimeError::outOfRange, 0};
    return {TypedTimeError::none, static_cast<unsigned>(micro)};
}

const wchar_t* TypedTimeMessage(TypedTimeError error) {
    switch (error) {
        case TypedTimeError::empty:
            return L"The exposure time must not be empty.";
        case TypedTimeError::invalid:
            return L"The exposure time is invalid.";
        case TypedTimeError::outOfRange:
            return L"The exposure time is out of range.";
        case TypedTimeError::none:
            break;
    }
    return nullptr;
}

std::wstring MillisecondsText(unsigned time) {
    wchar_t text[32];
    // The largest unsigned time gives "4294967.295", well within the buffer.
    std::swprintf(text, 32, L"%.3f", time / 1000.0);
    return text;
}

std::wstring ExposureButtonText(unsigned time) {
    return MillisecondsText(time) + L"ms";
}

std::wstring GainLabelText(unsigned gain, unsigned gainMin) {
    wchar_t text[32];
    // A gain of 250 over a lowest gain of 100 reads "2.50". A lowest gain of 0 is replaced by 100,
    // which also avoids dividing by zero.
    std::swprintf(text, 32, L"%.2f", static_cast<double>(gain) / (gainMin ? gainMin : 100u));
    return text;
}

std::wstring TimeRangeText(const std::wstring& rangeWord, unsigned timeMin, unsigned timeMax) {
    return rangeWord + L": [" + MillisecondsText(timeMin) + L", " + MillisecondsText(timeMax) +
           L"] ms";
}

}  // namespace vandrel::pages
