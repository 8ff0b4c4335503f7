#pragma once
// wcstod under a given locale: the number's decimal separator is the locale's,
// whatever locale the process runs in.
#include "win/win_types.h"

namespace vandrel::win {

struct NumberLocale {
    WCHAR decimalSeparator = '.';
};

struct ParsedDouble {
    double value = 0;
    size_t length = 0;        // units taken, white space included; 0: no number
    bool outOfRange = false;  // value is +-HUGE_VAL (overflow) or 0 (underflow)
};

// Leading white space, an optional sign, then a decimal number (digits with
// the locale's separator, an optional exponent "e" or "E"), a hexadecimal one
// ("0x", hex digits with the separator, an optional binary exponent "p"),
// "inf", "infinity" or "nan" (with an optional "(...)"), letters in any case.
// As wcstod: the longest such text, nothing taken when there is none.
ParsedDouble ParseDouble(WideView text, const NumberLocale& locale);

}  // namespace vandrel::win
