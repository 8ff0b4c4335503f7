#pragma once
// The preview's view rules: the frame-rate limit a camera gets for the
// screen, and where the preview's scroll requests move.
#include <cstdint>

namespace vandrel::twain {

// The value of the frame-rate option (17) for a preview of `width` x
// `height` on a screen of `screenHeight` lines: 0 for no limit.
uint32_t FrameRateLimit(uint32_t width, uint32_t height, uint32_t screenHeight);

struct PreviewScrollRequest {
    uint32_t code = 0;  // SB_ code
    int thumb = 0;      // the thumb's position for SB_THUMBTRACK
    int amount = 0;     // with `relative`, the pixels to move
    bool relative = false;
};

// The new position on a bar of range 0..max with `page`: lines are 10 pixels.
int PreviewScrollTarget(const PreviewScrollRequest& request, int current, int max, int page);

}  // namespace vandrel::twain
