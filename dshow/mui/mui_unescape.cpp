/*
 * Turns the two-character escapes in a resource text into control characters, in three passes over
 * the whole string: CR, LF, then TAB.
 */
#include "dshow/mui/mui_unescape.h"

namespace vandrel::mui {
namespace {

void ReplaceAll(std::wstring& text, const wchar_t* escape, wchar_t replacement) {
    for (std::size_t at = text.find(escape); at != std::wstring::npos; at = text.find(escape)) {
        text.replace(at, 2, 1, replacement);
    }
}

}  // namespace

std::wstring MuiUnescape(std::wstring text) {
    ReplaceAll(text, L"\\r", L'\r');
    ReplaceAll(text, L"\\n", L'\n');
    ReplaceAll(text, L"\\t", L'\t');
    return text;
}

}  // namespace vandrel::mui
