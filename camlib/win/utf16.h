#pragma once
// Conversions between the layer's UTF-16 wide text and UTF-8 narrow text.
#include <string>
#include <string_view>

#include "win/win_types.h"

namespace vandrel::win {

// Invalid or cut UTF-8 sequences become U+FFFD, one per bad byte.
WideString WidenUtf8(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string NarrowUtf8(WideView text);
// Units before the terminating NUL; 0 for null.
size_t WideLength(const WCHAR* text);

}  // namespace vandrel::win
