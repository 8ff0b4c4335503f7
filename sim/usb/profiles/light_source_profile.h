#pragma once
// The simulated light-source accessory (Model36): no image, no stream; its
// FPGA answers register 0xFFFF with the ready value 0x326A once it has been
// read a number of times (or never), and 0xFEFF with its version word.
#include <cstdint>

#include "sim/usb/camera_profile.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API LightSourceProfile : public CameraProfile {
  public:
    static constexpr uint16_t kReadyRegister = 0xFFFF;
    static constexpr uint16_t kReadyValue = 0x326A;
    static constexpr uint16_t kVersionRegister = 0xFEFF;
    static constexpr int kNeverReady = -1;

    std::string Name() const override { return "Model36"; }
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;

    // Reads of the ready register answered 0 before the ready value; kNeverReady.
    void SetReadyAfter(int reads) { readyAfter_ = reads; }
    void SetNotReadyValue(uint16_t value) { notReady_ = value; }
    void SetVersion(uint16_t version) { version_ = version; }
    int ReadyReads() const { return readyReads_; }

  private:
    int readyAfter_ = 0;
    uint16_t notReady_ = 0;
    uint16_t version_ = 0x0102;
    mutable int readyReads_ = 0;
};

}  // namespace vandrel::usbsim
