#pragma once
// Analogue gain codes that several sensors share.
#include <cstdint>

namespace vandrel {

// The code of a gain whose value v (in 1/105 of unit gain, for the sensors
// that take percent: v = percent x 105 / 100) falls in band k = v / 127 + 1:
// the multiplier k in the top nibble and v / k below it. Above `bands`
// bands, `above`.
uint16_t MultiplierGainCode(uint32_t v, uint32_t bands, uint16_t above);

// The code of a gain of `percent` on the sensors with a coarse doubling in
// the upper bits (Model02, Model04, Model10, Model11): v = percent x 105 /
// 100 in steps of 1, 2, 4, 8 and 8 from 0x1000, 0x1080, 0x1180, 0x1980 and
// 0x2980; 0x0069 above.
uint16_t DoublingGainCode(uint32_t percent);

}  // namespace vandrel
