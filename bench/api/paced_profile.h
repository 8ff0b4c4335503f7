#pragma once
// A simulated family A camera paced to one frame every `intervalUs` (0: as
// fast as it goes), for the delivery benchmarks.
#include <cstdint>

#include "sim/usb/profiles/direct_cmos_profile.h"

namespace vandrel::test {

class PacedProfile : public usbsim::DirectCmosProfile {
  public:
    PacedProfile(modelids::Model model, uint32_t intervalUs)
        : DirectCmosProfile(model), intervalUs_(intervalUs) {}

  protected:
    usbsim::FrameStreamSpec StreamSpec(const usbsim::CameraCore& core) const override {
        usbsim::FrameStreamSpec spec = DirectCmosProfile::StreamSpec(core);
        spec.frameIntervalUs = intervalUs_;
        return spec;
    }

  private:
    uint32_t intervalUs_;
};

}  // namespace vandrel::test
