/*
 * Turns scroll-bar requests, keys and wheel turns into a new scroll position. Keys are first
 * mapped to scroll-bar codes and wheel turns to pixels; ScrollTarget then applies either one and
 * limits the result.
 */
#include "twain/panels/panel_scrolling.h"

#include <climits>

namespace vandrel::twain {
namespace {

// Scroll-bar requests (SB_ values) and virtual keys (VK_ values).
enum : uint32_t {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbTrack = 5,
    kTop = 6,
    kBottom = 7,
};
enum : uint32_t {
    kKeyPrior = 0x21,
    kKeyNext = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyUp = 0x26,
    kKeyDown = 0x28,
};
constexpr int kWheelPageScroll = -1;
constexpr int kWheelDelta = 120;

// Requests not listed (the thumb's release among them) keep the position.
int RequestedPosition(uint32_t code, int current, int page, int headerHeight) {
    switch (code & 0xFFFF) {
        case kLineUp:
            return current - headerHeight;
        case kLineDown:
            return current + headerHeight;
        case kPageUp:
            return current - page;
        case kPageDown:
            return current + page;
        case kThumbTrack:
            return static_cast<int>(code >> 16);
        case kTop:
            return 0;
        case kBottom:
            // Deliberately far too large: ScrollTarget cuts it to the last position, such as 300
            // for max 499 and page 200.
            return INT_MAX;
        default:
            return current;
    }
}

}  // namespace

int ScrollTarget(uint32_t code, int pixels, int current, ScrollRange range, int headerHeight) {
    // Non-zero pixels win and the code is ignored; a negative count moves down.
    int target =
        pixels != 0 ? current - pixels : RequestedPosition(code, current, range.page, headerHeight);
    if (target < 0) return 0;
    if (range.page > 1 && target > range.max - range.page + 1) target = range.max - range.page + 1;
    // A page larger than the range makes the upper limit negative: max 99 and page 200 give -100,
    // which becomes 0.
    return target < 0 ? 0 : target;
}

std::optional<uint32_t> KeyScrollCode(uint32_t virtualKey) {
    switch (virtualKey) {
        case kKeyPrior:
            return kPageUp;
        case kKeyNext:
            return kPageDown;
        case kKeyEnd:
            return kBottom;
        case kKeyHome:
            return kTop;
        case kKeyUp:
            return kLineUp;
        case kKeyDown:
            return kLineDown;
        default:
            return std::nullopt;
    }
}

std::optional<int> WheelScrollPixels(int delta, int lines, int headerHeight, int page) {
    if (delta == 0 || lines == 0) return std::nullopt;
    // Multiplying before dividing keeps part notches: 3 lines at delta 40 give one header, at
    // delta 30 none. The header height comes last, so line scrolling moves by whole headers.
    const int pixels = lines == kWheelPageScroll ? page * delta / kWheelDelta
                                                 : lines * delta / kWheelDelta * headerHeight;
    // A turn too small for a whole line moves nothing (rather than reading as
    // a request to go one line up).
    if (pixels == 0) return std::nullopt;
    return pixels;
}

}  // namespace vandrel::twain
