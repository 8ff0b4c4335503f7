/*
 * Formats short texts through a fixed buffer.
 */
#include "twain/panels/control_view.h"

#include <cstdarg>
#include <cwchar>

namespace vandrel::twain {

std::wstring FormatText(const wchar_t* format, ...) {
    wchar_t buffer[256];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vswprintf(buffer, 256, format, arguments);
    va_end(arguments);
    // A text longer than 255 characters makes vswprintf fail, and the result is then empty.
    return written < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(written));
}

}  // namespace vandrel::twain
