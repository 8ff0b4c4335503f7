#pragma once
// The camera panel's zoom box: which list entry shows a zoom, or the text
// for one no entry matches, and the zoom a typed text asks for.
#include <optional>
#include <string>

#include "twain/preview/zoom.h"

namespace vandrel::twain {

struct ZoomDisplay {
    std::optional<int> entry;  // 0..9, the last matching percentage
    std::string text;          // when no entry matches: "%.1f%%" or "%d%%"
};
ZoomDisplay DisplayZoom(Zoom zoom);

// A number at the start (sign, digits, fraction, exponent), then only blanks
// and tabs, with at most one "%" among them; white space around it all is
// trimmed. The zoom is lround(number × 10) / 1000. Anything else, and a
// number that is not above 0, asks for nothing.
std::optional<Zoom> ParseTypedZoom(const std::string& text);

}  // namespace vandrel::twain
