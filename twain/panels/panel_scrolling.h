#pragma once
// How the panel host's scroll position moves: scroll-bar codes, keys and the
// wheel, all through one rule.
#include <cstdint>
#include <optional>

namespace vandrel::twain {

struct ScrollRange {
    int max = 0;   // the bar's range is 0..max
    int page = 0;  // pixels in view
};

// The position after a scroll-bar request. `code` as WM_VSCROLL's wParam
// (low word the request, high word the thumb position; a line is one header
// high); a non-zero `pixels` moves toward the top by that many pixels
// instead. The result stays in 0..max - page + 1.
int ScrollTarget(uint32_t code, int pixels, int current, ScrollRange range, int headerHeight);

// The scroll-bar request a key makes; none for the keys the host leaves to
// default processing (Left and Right among them).
std::optional<uint32_t> KeyScrollCode(uint32_t virtualKey);

// The pixels a wheel turn of `delta` (120 a notch, forward positive) moves:
// `lines` headers a notch, or a page a notch when the system scrolls by pages
// (lines == -1). Nothing for no turn, no lines, or a turn under one line.
std::optional<int> WheelScrollPixels(int delta, int lines, int headerHeight, int page);

}  // namespace vandrel::twain
