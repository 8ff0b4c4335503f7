/*
 * Drives cooler and fan power and reads the cooler voltage, all through CUsb's masked control
 * registers. Stopping the fan first runs the cooler power-off, then the fan's own list.
 * SetCoolerPower records the state in sensorState_, and bGetTecVoltage consults it to decide
 * whether a wake sequence must come before the read.
 */
#include "usb/csony.h"

#include <iterator>

#include "base/clock.h"
#include "usb/register_list.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t kRegCoolerPower = 0x2700;
constexpr uint16_t kRegFanOn = 0xB000;
constexpr uint16_t kRegTecVoltageOld = 0x7200;  // below revision 0x0100
constexpr uint16_t kRegTecVoltage = 0x4600;
constexpr uint32_t kPowerPauseMs = 20;
constexpr uint32_t kPowerSettleMs = 100;

// The fan's power-down sequence after the cooler is off.
constexpr uint16_t kFanOffList[] = {kListPause, 20, 0xE000, 0, kListPause, 20, 0xF000, 0};

}  // namespace

CSony::~CSony() = default;

HRESULT CSonyCmos::SetCoolerPower(uint8_t on) {
    SleepMs(kPowerPauseMs);
    // Set before the write, so it holds the requested state even if the write fails.
    sensorState_ = on;
    const HRESULT hr = WriteCtrlReg(kRegCoolerPower, on);
    if (hr < 0) return hr;
    SleepMs(kPowerSettleMs);
    return hr;
}

HRESULT CSonyCmos::bSetFan(uint16_t speed) {
    SleepMs(kPowerPauseMs);
    HRESULT hr;
    if (speed != 0) {
        hr = WriteCtrlReg(kRegFanOn, 0);
    } else {
        hr = SetCoolerPower(0);
        if (hr >= 0) hr = WriteCtrlRegList(kFanOffList, std::size(kFanOffList));
    }
    return hr > 0 ? S_OK : hr;
}

int32_t CSonyCmos::bGetTecVoltage() {
    const uint16_t reg =
        revision_ < usbproto::kNewFirmwareRevision ? kRegTecVoltageOld : kRegTecVoltage;
    if (!CoolerPowered()) {
        // Without cooler power the converter must be woken before it answers.
        const uint16_t wake[] = {reg, 0, kListPause, 1, reg, 0, kListPause, 1};
        if (WriteCtrlRegList(wake, std::size(wake)) < 0) return -1;
    }
    uint16_t value = 0;
    if (ReadCtrlReg(reg, &value) < 0) return -1;
    // A register value lies in 0 to 65535, so it cannot collide with -1.
    return value;
}

}  // namespace vandrel
