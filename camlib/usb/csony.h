#pragma once
// CSony and CSonyCmos: the Sony-sensor cameras behind an FPGA. Every sensor
// setting is a control-register write; the cooler-power flag is the
// transport's sensor state byte.
#include "usb/cusb.h"

namespace vandrel {

class CSony : public CUsb {
  public:
    using CUsb::CUsb;
    ~CSony() override;
};

class CSonyCmos : public CSony {
  public:
    using CSony::CSony;

    // Cooler power on or off; a failed write returns at once.
    HRESULT SetCoolerPower(uint8_t on);
    bool CoolerPowered() const { return sensorState_ != 0; }

    // Speed 0 also switches the cooler power off. Positive results become 0.
    HRESULT bSetFan(uint16_t speed) override;
    // The cooler voltage, or -1 when a request failed.
    int32_t bGetTecVoltage() override;
};

}  // namespace vandrel
