/*
 * Derives a frame-rate limit from the image's pixel count and the screen's height, and turns a
 * scroll request into a position held within the bar's reach.
 */
#include "twain/preview/view_rules.h"

namespace vandrel::twain {
namespace {

constexpr int kLine = 10;

uint32_t BaseRate(uint64_t pixels) {
    if (pixels >= 15200000) return 15;
    if (pixels >= 12000000) return 25;
    if (pixels >= 4920320) return 35;
    return 50;
}

}  // namespace

uint32_t FrameRateLimit(uint32_t width, uint32_t height, uint32_t screenHeight) {
    if (screenHeight == 0) return 0;
    const uint32_t limit = BaseRate(uint64_t{width} * height) * 97200 / (screenHeight * 100);
    if (limit < 2) return 2;
    return limit > 60 ? 0 : limit;
}

int PreviewScrollTarget(const PreviewScrollRequest& request, int current, int max, int page) {
    int target = current;
    if (request.relative) {
        target = current + request.amount;
    } else {
        // Scroll messages carry the thumb position in the upper word, so only the lower one is
        // compared.
        switch (request.code & 0xFFFF) {
            case 0:
                target = current - kLine;
                break;
            case 1:
                target = current + kLine;
                break;
            case 2:
                target = current - page;
                break;
            case 3:
                target = current + page;
                break;
            case 5:
                target = request.thumb;
                break;
            case 6:
                target = 0;
                break;
            case 7:
                target = max;
                break;
            default:
                break;
        }
    }
    if (target < 0) target = 0;
    // The last page must end at max: 0..999 with page 200 stops at 800. A page longer than the
    // range makes this negative, hence the second test for zero.
    if (page > 1 && target > max - page + 1) target = max - page + 1;
    return target < 0 ? 0 : target;
}

}  // namespace vandrel::twain
