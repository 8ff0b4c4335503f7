#pragma once
// The resources' two-character escapes for control characters.
#include <string>

namespace vandrel::mui {

// Backslash-r, backslash-n and backslash-t become CR, LF and TAB, each pass
// repeated until none is left.
std::wstring MuiUnescape(std::wstring text);

}  // namespace vandrel::mui
