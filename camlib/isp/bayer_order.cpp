#include "isp/bayer_order.h"

namespace vandrel {

namespace {

constexpr uint8_t kChannelMapRgb[16] = {1, 2, 0, 1, 0, 1, 1, 2, 2, 1, 1, 0, 1, 0, 2, 1};
constexpr uint8_t kChannelMapBgr[16] = {1, 0, 2, 1, 2, 1, 1, 0, 0, 1, 1, 2, 1, 2, 0, 1};

// Letters of codes 0..2, four per code, column by column.
constexpr char kOrderLetters[] = "GBRGRGGBBGGR";

}  // namespace

uint32_t BayerFourCc(uint8_t code) {
    if (code > 2) return kFourCcGrbg;
    const char* letters = kOrderLetters + code * 4;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(letters[i]);
    return value;
}

const uint8_t* BayerChannelMapFor(bool colorBgr) {
    return colorBgr ? kChannelMapBgr : kChannelMapRgb;
}

uint8_t ShiftBayerOrder(uint8_t code, uint32_t left, uint32_t top) {
    const bool oddX = left & 1;
    const bool oddY = top & 1;
    if (oddX && oddY) return static_cast<uint8_t>(3 - code);
    // Codes 0<->1 and 2<->3 differ by the letters within a row; 0<->2 and 1<->3 by
    // the order of the rows.
    if (oddX) return static_cast<uint8_t>(code ^ 1);
    if (oddY) return static_cast<uint8_t>(code ^ 2);
    return code;
}

}  // namespace vandrel
