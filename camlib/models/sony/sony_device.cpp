/*
 * Holds the construction values of three camera models and the device operations they share. The
 * constructor looks up the model's row, passes its transfer settings to the USB base class and
 * keeps a reference to the row. Opening then polls an identity register until the camera reports
 * ready. The write helpers turn exposure, gain and line period into register writes, stopping at a
 * failure where there are several.
 */
#include "models/sony/sony_device.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "models/sony/sony_registers.h"

namespace vandrel {
namespace {

using modelids::Model;

// The heater level Model23 starts with.
constexpr uint16_t kModel23HeaterLevel = 2;

// The private flag that lets a camera with another identity be programmed.
constexpr uint32_t kFlagAnySensor = kFlagIgnoreStoredSettings;

// clang-format off
// model, raw buffer, transfer, endpoint, transfers, bridge, colour filter, readout modes,
// min exposure, default exposure, linear table, legacy open, pause after open,
// max exposure, video-mode and trigger-mode exposure
constexpr ModelConstants kConstants[] = {
    {Model::kModel21, 39702144, 0x40000, 1, 4, 0, 0, 3, 264, 10000, nullptr, true, false,
     15000000, 10000, 5000000},
    {Model::kModel22, 39702144, 0x40000, 1, 4, 0, 1, 4, 100, 10000, nullptr, true, false,
     3600000000u, 10000, 5000000},
    {Model::kModel23, 39702144, 0x40000, 1, 4, 0, 1, 3, 100, 2000, nullptr, true, false,
     3600000000u, 2000, 5000000, kModel23HeaterLevel},
};
// clang-format on

}  // namespace

// The pointer refers to a static table and stays valid. The constructor dereferences it unchecked,
// so a SonyDevice may be built only for a model listed there.
const ModelConstants* SonyConstantsOf(modelids::Model model) {
    for (const ModelConstants& c : kConstants)
        if (c.model == model) return &c;
    return nullptr;
}

SonyDevice::SonyDevice(modelids::Model model, const char* identifier, const OrvixcamModelInfo* info,
                       Implcfg* settings, ModelPipeline& pipeline)
    : CSonyCmos(pipeline.ResolutionByte(), SonyConstantsOf(model)->transferBytes,
                SonyConstantsOf(model)->endpoint, info, settings, identifier,
                SonyConstantsOf(model)->transfers, SonyConstantsOf(model)->bridge),
      constants_(*SonyConstantsOf(model)),
      pipeline_(pipeline) {}

HRESULT SonyDevice::OpenAndWaitReady(uint16_t identityReg, uint16_t ready, uint32_t extraPauseMs) {
    const HRESULT open = bOpenUSB(constants_.legacyOpen);
    if (open < 0) return open;
    const uint32_t start = ClockGetTime();
    // The identity is tested before the time limit, so a read that ends past 2000 ms still
    // succeeds if it matches. An extra pause of 200 ms spaces the reads about 300 ms apart. The
    // private flag accepts the camera after the first read, whatever it returned.
    for (;;) {
        SleepMs(sony::kReadyPollMs);
        uint16_t identity = 0;
        const HRESULT read = ReadCtrlReg(identityReg, &identity);
        if ((read >= 0 && identity == ready) || (PrivateFlags() & kFlagAnySensor)) return S_OK;
        if (ClockElapsed(start, ClockGetTime()) > sony::kReadyGiveUpMs) {
            VLOG_ERROR("%s: id = 0x%04hx", "OpenDevice", identity);
            return VANDRELCAM_E_GEN_FAILURE;
        }
        if (extraPauseMs) SleepMs(extraPauseMs);
    }
}

HRESULT SonyDevice::WriteSensor(uint8_t reg, uint8_t data) {
    return WriteCtrlReg(sony::kSensorPage0, sony::SensorValue(reg, data));
}

HRESULT SonyDevice::WriteExposureWindow(const sony::ExposureWindow& window) {
    sony::SonyList list;
    sony::AppendExposureWindow(list, window, sony::kRegVmaxHigh, sony::kRegVmaxLow);
    return WriteList(list);
}

HRESULT SonyDevice::WriteGain(uint16_t percent) {
    // For 300 % the code is 2048 - 682 = 1366, 0x556: low byte 0x56, high bits 5.
    const sony::GainCode code = sony::GainCodeOf(percent);
    const HRESULT hr = WriteSensor(sony::kSensorGainLow, code.low);
    if (hr < 0) return hr;
    return WriteSensor(sony::kSensorGainHigh, code.high);
}

HRESULT SonyDevice::WriteLinePeriod(int32_t period) {
    // Stored in full before the write, so LinePeriod() reports the new value even if the write
    // fails. A period of 70000 would reach the register as 4464.
    linePeriod_ = period;
    return WriteCtrlReg(sony::kRegLinePeriod, static_cast<uint16_t>(period & 0xFFFF));
}

}  // namespace vandrel
