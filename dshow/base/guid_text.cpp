/*
 * Formats a GUID as braced registry text by appending fixed-width hexadecimal groups in order.
 */
#include "dshow/base/guid_text.h"

namespace vandrel::dshow {
namespace {

// Writes the highest digit first and keeps leading zeros: 0x1F with 4 digits takes shifts 12, 8,
// 4, 0 and gives "001F".
void AppendHex(win::WideString& out, uint64_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += static_cast<win::WCHAR>(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

win::WideString GuidText(const win::Guid& guid) {
    win::WideString out(VWTEXT("{"));
    AppendHex(out, guid.data1, 8);
    out += VWTEXT('-');
    AppendHex(out, guid.data2, 4);
    out += VWTEXT('-');
    AppendHex(out, guid.data3, 4);
    out += VWTEXT('-');
    // The first two bytes of data4 form the fourth group, the other six the last.
    AppendHex(out, guid.data4[0], 2);
    AppendHex(out, guid.data4[1], 2);
    out += VWTEXT('-');
    for (int i = 2; i < 8; ++i) AppendHex(out, guid.data4[i], 2);
    out += VWTEXT('}');
    return out;
}

}  // namespace vandrel::dshow
