#pragma once
// The printf fields of a text, as the arguments they consume: a translated
// format is safe to use with the English text's arguments only when both
// consume the same arguments in the same order.
#include <string>
#include <vector>

namespace vandrel::mui {

// One token per consumed argument ("int" for a '*' width or precision, else
// the length modifier and conversion, such as "u" or "lf"); a field that is
// not a valid conversion gives the token "?" and its raw text. "%%" consumes
// nothing.
std::vector<std::wstring> MuiFormatFields(const std::wstring& text);

bool MuiSameFormatFields(const std::wstring& english, const std::wstring& translation);

}  // namespace vandrel::mui
