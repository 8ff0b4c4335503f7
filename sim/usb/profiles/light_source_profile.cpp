/*
 * FPGA register reads are answered here, and reading the ready register advances its own counter:
 * with readyAfter_ at 2, two reads give notReady_ and the third gives kReadyValue.
 */
#include "sim/usb/profiles/light_source_profile.h"

namespace vandrel::usbsim {

bool LightSourceProfile::ReadRegister(const CameraCore&, RegisterSpace space, uint16_t reg,
                                      uint16_t& value) const {
    if (space != RegisterSpace::kFpga) return false;
    if (reg == kReadyRegister) {
        const bool ready = readyAfter_ != kNeverReady && readyReads_ >= readyAfter_;
        ++readyReads_;
        value = ready ? kReadyValue : notReady_;
        return true;
    }
    if (reg == kVersionRegister) {
        value = version_;
        return true;
    }
    return false;
}

}  // namespace vandrel::usbsim
