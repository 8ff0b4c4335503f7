/*
 * Scans a printf text from one percent sign to the next and lists what each field takes from the
 * argument list. Flags, digits and the precision dot are skipped, so translations may change the
 * layout but not the argument types or their order.
 */
#include "dshow/mui/mui_format_fields.h"

#include <cwchar>

namespace vandrel::mui {
namespace {

bool IsOneOf(wchar_t c, const wchar_t* set) {
    // wcschr also finds the set's terminator, so a null character must be ruled out first.
    return c != 0 && std::wcschr(set, c) != nullptr;
}

// Width or precision: digits, or '*' taking an int argument.
std::size_t SkipNumber(const std::wstring& text, std::size_t at,
                       std::vector<std::wstring>& fields) {
    // A star consumes an argument of its own ahead of the value: "%*d" gives "int", "d".
    if (at < text.size() && text[at] == L'*') {
        fields.push_back(L"int");
        return at + 1;
    }
    while (at < text.size() && IsOneOf(text[at], L"0123456789")) ++at;
    return at;
}

// Reads the field starting after '%' at `at`; returns the index after it.
std::size_t ReadField(const std::wstring& text, std::size_t start,
                      std::vector<std::wstring>& fields) {
    std::size_t at = start;
    while (at < text.size() && IsOneOf(text[at], L"-+ #0'")) ++at;
    at = SkipNumber(text, at, fields);
    if (at < text.size() && text[at] == L'.') at = SkipNumber(text, at + 1, fields);
    const std::size_t lengthStart = at;
    while (at < text.size() && IsOneOf(text[at], L"hlLqjztI")) ++at;
    // Takes in the digits of a sized prefix, so "%I64d" gives "I64d".
    if (at > lengthStart && text[at - 1] == L'I') {
        while (at < text.size() && IsOneOf(text[at], L"0123456789")) ++at;
    }
    if (at < text.size() && IsOneOf(text[at], L"diouxXeEfFgGaAcCsSpn")) {
        // Starts at the length modifier: "%-8.2lf" gives "lf".
        fields.push_back(text.substr(lengthStart, at + 1 - lengthStart));
        return at + 1;
    }
    // The offending character is consumed as well: "%5y" gives "?5y", and a lone percent sign at
    // the end gives "?".
    const std::size_t end = at < text.size() ? at + 1 : at;
    fields.push_back(L"?" + text.substr(start, end - start));
    return end;
}

}  // namespace

std::vector<std::wstring> MuiFormatFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    std::size_t at = text.find(L'%');
    while (at != std::wstring::npos) {
        // Both signs are skipped together, so the d in "%%d" is plain text.
        if (at + 1 < text.size() && text[at + 1] == L'%') {
            at = text.find(L'%', at + 2);
            continue;
        }
        at = text.find(L'%', ReadField(text, at + 1, fields));
    }
    return fields;
}

bool MuiSameFormatFields(const std::wstring& english, const std::wstring& translation) {
    return MuiFormatFields(english) == MuiFormatFields(translation);
}

}  // namespace vandrel::mui
