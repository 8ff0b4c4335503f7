/*
 * Turns a linear gain into a sensor register code by choosing the range the value falls in and
 * dividing it down to fit.
 */
#include "models/driver/gain_codes.h"

namespace vandrel {
namespace {

constexpr uint32_t kBandWidth = 127;

}  // namespace

uint16_t MultiplierGainCode(uint32_t v, uint32_t bands, uint16_t above) {
    const uint32_t k = v / kBandWidth + 1;
    if (k > bands) return above;
    return static_cast<uint16_t>((k << 12) + v / k);
}

uint16_t DoublingGainCode(uint32_t percent) {
    const uint32_t v = percent * 105 / 100;
    if (v <= 126) return static_cast<uint16_t>(0x1000 + v);
    if (v <= 253) return static_cast<uint16_t>(0x1080 + v / 2);
    // For example, 300 percent gives v = 315, hence 0x1180 + 78 = 0x11CE.
    if (v <= 507) return static_cast<uint16_t>(0x1180 + v / 4);
    if (v <= 1015) return static_cast<uint16_t>(0x1980 + v / 8);
    if (v <= 2031) return static_cast<uint16_t>(0x2980 + v / 8);
    return 0x0069;
}

}  // namespace vandrel
