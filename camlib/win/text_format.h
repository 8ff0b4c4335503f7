#pragma once
// printf-style formatting for the layer's texts, on every platform alike:
// %ls and %lc take wide text (WCHAR*, WCHAR) and %s, %hs and %c narrow text
// (UTF-8), in narrow and in wide formats; every other conversion is printf's
// (%n is not supported and writes nothing). Widths and precisions count
// units of the result; a precision never splits a character.
#include <cstdarg>
#include <string>

#include "win/win_types.h"

namespace vandrel::win {

std::string FormatText(const char* format, ...);
std::string FormatTextV(const char* format, va_list args);
WideString FormatWide(const WCHAR* format, ...);
WideString FormatWideV(const WCHAR* format, va_list args);

}  // namespace vandrel::win
