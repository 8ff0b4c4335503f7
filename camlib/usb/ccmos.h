#pragma once
// CCmos: cameras whose CMOS sensor the device reaches directly. Sensor
// registers travel as vendor requests whose codes the model may change.
#include "usb/cusb.h"

namespace vandrel {

class CCmos : public CUsb {
  public:
    using CUsb::CUsb;

    // Request codes of sensor register reads and writes.
    virtual uint8_t GetReadRegReq() const;
    virtual uint8_t GetWriteRegReq() const;

    // Masked sensor register write.
    HRESULT WriteReg(uint16_t reg, uint16_t value);
    // Sensor register read (unmasked register, 3-byte answer, big-endian value).
    HRESULT ReadReg(uint16_t reg, uint16_t* value);
    // (register, value) pairs with the pause rule; `words` counts u16 words.
    HRESULT WriteRegList(const uint16_t* list, uint32_t words);
    // Sensor clock selection (0..3) of the models with the alternative requests.
    HRESULT SetClockSelect(uint8_t select);
};

}  // namespace vandrel
