/*
 * Runs the sequences that bring a sensor behind the bridge chip to a given picture size: at start,
 * at a still switch and for a new region. The bridge is programmed first, then the sensor's
 * identity is polled, and then the sensor kind's virtual ProgramSensor takes over. A Steps object
 * passes through these parts and collects their results; its mode decides whether a failure ends
 * the sequence or is only remembered. Start and still switch use the whole frame, a region uses
 * the picture worked out from its rectangle.
 */
#include "models/bridge/bridge_device.h"

#include <algorithm>

#include "base/clock.h"
#include "base/log.h"
#include "base/private_flags.h"
#include "models/driver/frame_bytes.h"
#include "models/driver/region_steps.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// The smallest region the bridge passes.
constexpr int32_t kMinRegionWidth = 320;
constexpr int32_t kMinRegionHeight = 32;

// The switch word bit that lets a sensor of another identity be programmed.
constexpr uint32_t kFlagAnySensor = kFlagIgnoreStoredSettings;

// Copies the shared table of pairs (even index register, odd index value) and replaces up to three
// values. Word-register sensors get their own clock, output and sync values on either link;
// byte-register sensors keep the table's values, except for the clock when the link is not USB 2.
std::array<uint16_t, bridge::kBridgeTablePairs * 2> BridgeTableFor(BridgeSensorKind kind,
                                                                   bool usb2) {
    std::array<uint16_t, bridge::kBridgeTablePairs * 2> table;
    std::copy(std::begin(bridge::kBridgeTable), std::end(bridge::kBridgeTable), table.begin());
    for (size_t i = 0; i < table.size(); i += 2) {
        uint16_t& value = table[i + 1];
        switch (table[i]) {
            case bridge::kBridgeClockReg:
                if (kind == BridgeSensorKind::kWordRegisters)
                    value = bridge::kBridgeClockWordSensor;
                else if (!usb2)
                    value = bridge::kBridgeClockUsb3;
                break;
            case bridge::kBridgeOutputReg:
                if (kind == BridgeSensorKind::kWordRegisters)
                    value = bridge::kBridgeOutputWordSensor;
                break;
            case bridge::kBridgeSyncReg:
                if (kind == BridgeSensorKind::kWordRegisters) value = bridge::kBridgeSyncWordSensor;
                break;
            default:
                break;
        }
    }
    return table;
}

}  // namespace

// The model must be on the bridge, because both lookups return null for another one and are
// dereferenced here. The table is built once, for the link seen at construction.
BridgeDevice::BridgeDevice(modelids::Model model, const char* identifier,
                           const OrvixcamModelInfo* info, Implcfg* settings,
                           ModelPipeline& pipeline)
    : C2630(pipeline.ResolutionByte(), BridgeConstantsOf(model)->transferBytes,
            BridgeConstantsOf(model)->endpoint, info, settings, identifier,
            BridgeConstantsOf(model)->transfers, BridgeConstantsOf(model)->bridge),
      spec_(*BridgeModelOf(model)),
      constants_(*BridgeConstantsOf(model)),
      pipeline_(pipeline),
      bridgeTable_(BridgeTableFor(spec_.kind, IsUsb2())) {}

HRESULT BridgeDevice::OpenSequence() {
    return bOpenUSB(constants_.legacyOpen);
}

FrameReadShape BridgeDevice::FrameReadOf(int32_t width, int32_t height,
                                         const DeviceRect* region) const {
    return {bridge::kTransferBytes, FrameBytesOf(width, height, region)};
}

DeviceRect BridgeDevice::AlignRoi(const DeviceRect& rect) const {
    const OrvixcamResolution res = CurrentResolution();
    const auto W = static_cast<int32_t>(res.width), H = static_cast<int32_t>(res.height);
    // The edges move outwards, so the requested area stays covered: left 13 and right 333 become 8
    // and 336.
    const DeviceRect r{DownToStep(rect.left, 8), DownToStep(rect.top, 2), UpToStep(rect.right, 8),
                       UpToStep(rect.bottom, 2)};
    if (r.IsZero()) return {0, 0, W, H};
    return GrowToAtLeast(r, kMinRegionWidth, kMinRegionHeight, W, H);
}

BridgeDevice::Picture BridgeDevice::FullPicture() const {
    const OrvixcamResolution res = CurrentResolution();
    return {static_cast<uint16_t>(res.width), static_cast<uint16_t>(res.height), 0, 0};
}

HRESULT BridgeDevice::WaitForIdentity(bool acceptAnySensor) {
    const uint32_t start = ClockGetTime();
    for (;;) {
        SleepMs(bridge::kIdentityPollMs);
        // A failed read shows as identity 0 and leads to another poll.
        const uint16_t identity = ReadIdentity();
        if (identity == ExpectedIdentity() || acceptAnySensor) return S_OK;
        if (ClockElapsed(start, ClockGetTime()) > bridge::kIdentityGiveUpMs) {
            VLOG_ERROR("%s: sensor id = 0x%04hx", "WaitForIdentity", identity);
            return VANDRELCAM_E_GEN_FAILURE;
        }
    }
}

// Failures reach the caller through `steps`. A stopping Steps skips the later writes; with the
// other mode Run returns true each time and all three are sent.
void BridgeDevice::ProgramBridge(uint16_t width, uint16_t height, Steps& steps) {
    if (!steps.Run(Set2630Format(width, height))) return;
    if (!steps.Run(bLegacyInit(usbproto::kLegacyConfigured))) return;
    steps.Run(bWrite2630(bridgeTable_.data(), static_cast<uint32_t>(bridgeTable_.size())));
}

HRESULT BridgeDevice::ProgramBridgeSensor() {
    const Picture full = FullPicture();
    Steps steps(true);
    ProgramBridge(full.width, full.height, steps);
    // ProgramBridge returns nothing, so its failure is picked up here; otherwise it would still
    // cost the identity wait of about 2 s.
    if (steps.Failed()) return steps.Result();
    const bool anySensor = BringUpAcceptsAnySensor() && (PrivateFlags() & kFlagAnySensor) != 0;
    const HRESULT identity = WaitForIdentity(anySensor);
    if (identity < 0) return identity;
    ProgramSensor(full, false, steps);
    return steps.Result();
}

HRESULT BridgeDevice::StartCamera(int32_t resolution) {
    pipeline_.InitPipeLineStep1(static_cast<uint8_t>(resolution));
    return ProgramBridgeSensor();
}

HRESULT BridgeDevice::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    // The sensor is reprogrammed for the given resolution either way; the
    // speed level stays.
    pipeline_.SetResolutionIndex(static_cast<uint8_t>(resolution));
    bLegacyInit(usbproto::kLegacyStopped);
    ProgramBridgeSensor();
    // ProgramSensor ran with reapplyGain false, so the gain is applied here, before the run state
    // is requested.
    pipeline_.CallExpoProcGain();
    return bLegacyInit(usbproto::kLegacyRun);
}

HRESULT BridgeDevice::SetRoiInternal(const DeviceRect& rect) {
    const Picture picture = RegionPicture(rect);
    Steps steps(false);
    steps.Run(bLegacyInit(usbproto::kLegacyStopped));
    ProgramBridge(picture.width, picture.height, steps);
    // A region write never waits on a sensor of another identity.
    const HRESULT identity = WaitForIdentity(false);
    if (identity < 0) return identity;
    ProgramSensor(picture, true, steps);
    // Sent outside `steps`, so the run state is requested even after a failed step, and that first
    // failure is still what the caller gets.
    const HRESULT run = bLegacyInit(usbproto::kLegacyRun);
    if (steps.Failed()) {
        VLOG_ERROR("%s: hr = 0x%08x", "SetRoiInternal", static_cast<unsigned>(steps.Result()));
        return steps.Result();
    }
    return run;
}

}  // namespace vandrel
