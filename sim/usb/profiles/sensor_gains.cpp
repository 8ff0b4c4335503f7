/*
 * Register codes for analogue gain are turned into gain factors by arithmetic alone, with no
 * state.
 */
#include "sim/usb/profiles/sensor_gains.h"

namespace vandrel::usbsim {

double MultiplierGain(uint16_t code) {
    return (code >> 12) * (code & 0x0FFF) / 105.0;
}

double DoublingGain(uint16_t code) {
    double x = code;
    if (code >= 0x2980)
        x = (code - 0x2980) * 8.0;
    else if (code >= 0x1980)
        x = (code - 0x1980) * 8.0;
    else if (code >= 0x1180)
        x = (code - 0x1180) * 4.0;
    else if (code >= 0x1080)
        x = (code - 0x1080) * 2.0;
    else if (code >= 0x1000)
        x = code - 0x1000;
    return x / 105.0;
}

double HalfStepGain(uint16_t code, double units) {
    // With 0x100 as zero, 0x13F gives 63 and 0x160 gives 64; from there each code adds 2.
    const double c = code >= 0x160 ? (code - 0x140) * 2.0 : code - 256.0;
    return c / units;
}

}  // namespace vandrel::usbsim
