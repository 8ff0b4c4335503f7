#pragma once
// Analogue gain codes as the simulated sensors read them, as factors of
// unit gain; several sensors share a code.
#include <cstdint>

namespace vandrel::usbsim {

// Multiplier in the top nibble, value below it, in 1/105 of unit gain.
double MultiplierGain(uint16_t code);
// Doubling steps from 0x1000, 0x1080, 0x1180, 0x1980 and 0x2980, in 1/105.
double DoublingGain(uint16_t code);
// Units 0x100 + c up to 63, half steps 0x140 + c / 2 above, in 1/`units`.
double HalfStepGain(uint16_t code, double units);

}  // namespace vandrel::usbsim
