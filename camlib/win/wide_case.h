#pragma once
// Case-insensitive comparison of wide text, unit by unit after folding to
// lower case: Basic Latin, Latin-1, Latin Extended-A, Greek, Cyrillic and the
// full-width Latin letters; other units compare as they are.
#include "win/win_types.h"

namespace vandrel::win {

WCHAR FoldCase(WCHAR c);
// <0, 0 or >0 as `a` sorts before, with or after `b` once folded.
int CompareNoCase(WideView a, WideView b);
inline bool EqualsNoCase(WideView a, WideView b) {
    return CompareNoCase(a, b) == 0;
}

}  // namespace vandrel::win
