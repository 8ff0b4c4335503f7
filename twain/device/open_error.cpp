/*
 * Chooses the text by precedence: the busy code wins even when the system has its own text, and
 * the hexadecimal code, as in "Error. 0x80004005", is the last resort.
 */
#include "twain/device/open_error.h"

#include "win/text_format.h"

namespace vandrel::twain {

win::WideString OpenErrorText(uint32_t code, const win::WideString& systemText) {
    constexpr uint32_t kBusy = 0x800700AA;
    if (code == kBusy) return VWTEXT("The camera is used by other application.");
    if (!systemText.empty()) return systemText;
    return win::FormatWide(VWTEXT("Error. 0x%08x"), code);
}

}  // namespace vandrel::twain
