/*
 * Supplies the steps that models with a directly reached sensor share, for their own start and
 * exposure code to combine. OpenSequence opens the device, and WaitForSensorIdentity polls until
 * the sensor answers as expected. Speed changes and region writes meet in the pending-region flag:
 * StoreSpeedForNextWindow raises it after storing the level, and WriteStoredRegion clears it once
 * the window has been sent.
 */
#include "models/driver/cmos_model_device.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/private_flags.h"

namespace vandrel {
namespace {

constexpr uint32_t kOpenPauseMs = 50;
constexpr uint32_t kMaxLineLength = 0xFFFF;

}  // namespace

FittedRows FitRows(uint64_t rows, uint32_t lineLength, uint32_t maxRows) {
    // Halving the rows while doubling the line length keeps their product, and so the exposure,
    // nearly constant: 100000 rows at 5000 with a limit of 65535 become 50000 at 10000. A zero
    // line length goes straight to the clamp.
    while (rows > maxRows && lineLength != 0 && lineLength * 2 <= kMaxLineLength) {
        rows /= 2;
        lineLength *= 2;
    }
    if (rows > maxRows) rows = maxRows;
    return {static_cast<uint32_t>(rows), lineLength};
}

CmosModelDevice::CmosModelDevice(const ModelConstants& constants, const char* identifier,
                                 const OrvixcamModelInfo* info, Implcfg* settings,
                                 ModelPipeline& pipeline)
    : CCmos(pipeline.ResolutionByte(), constants.transferBytes, constants.endpoint, info, settings,
            identifier, constants.transfers, constants.bridge),
      constants_(constants),
      pipeline_(pipeline) {}

HRESULT CmosModelDevice::OpenSequence() {
    const HRESULT hr = bOpenUSB(constants_.legacyOpen);
    if (hr < 0 || !constants_.pauseAfterOpen) return hr;
    SleepMs(kOpenPauseMs);
    return S_OK;
}

CmosModelDevice::RegionWindow CmosModelDevice::WindowOf(const DeviceRect& rect) const {
    if (!rect.IsZero()) return {rect.left, rect.top, rect.Width(), rect.Height()};
    const OrvixcamResolution full = CurrentResolution();
    return {0, 0, static_cast<int32_t>(full.width), static_cast<int32_t>(full.height)};
}

HRESULT CmosModelDevice::WriteStoredRegion() {
    const HRESULT hr = bWriteRoi(TransferRect());
    // Cleared after a failed write too, so only the returned result reports the failure.
    SetPendingRegion(false);
    return hr;
}

HRESULT CmosModelDevice::StoreSpeedForNextWindow(uint16_t level, bool force) {
    if (!force && level == pipeline_.SpeedLevel()) return S_FALSE;
    pipeline_.StoreSpeedLevel(level);
    SetPendingRegion(true);
    return S_OK;
}

HRESULT CmosModelDevice::WaitForSensorIdentity(const SensorIdentityWait& wait, const char* tag) {
    const uint32_t start = ClockGetTime();
    const bool anySensor = wait.anySensorByFlag && (PrivateFlags() & kFlagIgnoreStoredSettings);
    for (;;) {
        // A failed read shows as no identity at all.
        uint16_t id = 0xFFFF;
        ReadReg(wait.reg, &id);
        if ((id & wait.mask) == wait.expected || anySensor) return S_OK;
        // Checked after the read, so even a zero limit allows one attempt.
        if (ClockElapsed(start, ClockGetTime()) > wait.giveUpMs) {
            VLOG_ERROR("%s: sensor id = 0x%04hx", tag, id);
            return VANDRELCAM_E_GEN_FAILURE;
        }
        SleepMs(wait.pollMs);
    }
}

}  // namespace vandrel
