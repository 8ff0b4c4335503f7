/*
 * Turns exposure, gain, speed and resolution requests into register writes for one sensor, reached
 * over USB 2 or USB 3. StartCamera writes the set-up list, then the window and the line length,
 * and last reapplies the pipeline's speed level. Exposure is counted in rows of lineLength_, so
 * WriteLineLength has to run before an exposure that depends on a new resolution.
 * sensorLineLength_ differs from lineLength_ while a long exposure is stretched.
 */
#include "models/familyA/model08.h"

#include <algorithm>

#include "base/clock.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// In a register list P stands where an address would, and the value after it is the length of the
// pause, so entries must stay in pairs.
constexpr uint16_t P = kListPause;

// clang-format off
constexpr uint16_t kInit[] = {0x301A, 0x00D8, P, 100, 0x3021, 0x0100, P, 30, 0x301A, 0x10D8,
                              0x30B0, 0x0000, 0x3064, 0x1902, 0x31AC, 0x0C0C, 0x3082, 0x0009,
                              0x30BA, 0x06EC, 0x3064, 0x1802, 0x31AE, 0x0301, 0x301A, 0x10D0,
                              P, 100, 0x301E, 0x0000, 0x302A, 0x0006, 0x302E, 0x000A,
                              0x3030, 0x0093, 0x302C, 0x0001, P, 100};
// clang-format on

// Pixel clocks per µs and the PLL multiplier 0x3030 by speed level.
constexpr uint32_t kExposureFactor[3] = {80, 90, 98};
// kInit leaves 0x3030 at 0x0093, which is 147, the level 2 entry here.
constexpr uint16_t kPllMultiplier[3] = {120, 135, 147};

// Gain code of the first bound at or above the gain.
struct GainStep {
    uint16_t upTo, code;
};
// Bounds must ascend because the search stops at the first match: 150 passes 143 and stops at 152,
// giving code 14, while 289 passes them all and gets kGainCodeAbove.
constexpr GainStep kGainSteps[] = {{103, 6},  {107, 7},  {112, 8},  {117, 9},  {122, 10}, {129, 11},
                                   {136, 12}, {143, 13}, {152, 14}, {161, 15}, {172, 16}, {185, 18},
                                   {199, 20}, {216, 22}, {235, 24}, {259, 26}, {288, 28}};
constexpr uint16_t kGainCodeAbove = 30;

// Line length (twice the sensor's unit) by link and resolution.
constexpr uint32_t kLineLengthUsb3 = 2300;
constexpr uint32_t kLineLengthUsb2[2] = {6000, 3000};

struct Window {
    uint16_t increment, xEnd, yEnd, frameLength;
};
// With the fixed starts 134 and 6, the first row spans 2181 - 134 + 1 = 2048 columns and 1539 - 6
// + 1 = 1534 rows.
constexpr Window kWindows[2] = {{1, 2181, 1539, 1560}, {3, 2179, 1543, 800}};

}  // namespace

CModel08::CModel08(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : FamilyADevice(modelids::kModel08, identifier, info, settings, pipeline) {}

HRESULT CModel08::SetExposure(uint32_t us, uint16_t speed) {
    const uint64_t L = lineLength_;
    uint64_t rows = 0;
    if (L != 0) {
        // Adding L / 2 rounds to the nearest row: 10000 µs at level 0 with L = 2300 gives (800000
        // + 1150) / 2300 = 348. The product is 64 bits wide because at factor 98 it passes 32 bits
        // above about 43.8 s.
        rows = (uint64_t{us} * kExposureFactor[std::min<uint16_t>(speed, 2)] + L / 2) / L;
        if (rows > 0xFFFFFFFFu) rows = 0;
    }
    const StretchedRows s = StretchRows(rows, lineLength_);
    if (s.lineLength != sensorLineLength_) {
        sensorLineLength_ = s.lineLength;
        const HRESULT hr = WriteReg(0x300C, static_cast<uint16_t>(s.lineLength / 2));
        if (hr < 0) return hr;
    }
    return WriteReg(0x3012, static_cast<uint16_t>(s.rows));
}

HRESULT CModel08::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel08::SetExpoAGainInternal(uint16_t percent) {
    uint16_t code = kGainCodeAbove;
    for (const GainStep& step : kGainSteps) {
        if (percent <= step.upTo) {
            code = step.code;
            break;
        }
    }
    return WriteReg(0x3060, code);
}

HRESULT CModel08::SetSpeedInternal(uint16_t level) {
    return WriteList({0x301A, 0x10D8, P, 100, 0x3030, kPllMultiplier[std::min<uint16_t>(level, 2)],
                      P, 100, 0x301A, 0x10DC});
}

FrameReadShape CModel08::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    // One byte per pixel and 32 rows per transfer: 2048 x 1534 gives transfers of 65536 bytes and
    // a frame of 3141632, or 3141633 with the trailer byte.
    return {static_cast<uint32_t>(32 * width),
            static_cast<uint32_t>(width * height) + (FrameTrailer() ? 1 : 0)};
}

HRESULT CModel08::WriteWindow() {
    const Window& w = kWindows[std::min<uint8_t>(Resolution(), 1)];
    return WriteList({0x30A2, w.increment, 0x30A6, w.increment, 0x3004, 134,    0x3008,
                      w.xEnd, 0x3002,      6,      0x3006,      w.yEnd, 0x300A, w.frameLength,
                      0x3040, 0,           0x301A, 0x10DE,      P,      10});
}

// The next exposure write brings 0x300C in line with a stretched length.
HRESULT CModel08::WriteLineLength() {
    lineLength_ = IsUsb2() ? kLineLengthUsb2[std::min<uint8_t>(Resolution(), 1)] : kLineLengthUsb3;
    return WriteReg(0x300C, static_cast<uint16_t>(lineLength_ / 2));
}

HRESULT CModel08::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr;
    if ((hr = WriteList(kInit)) < 0) return hr;
    if ((hr = WriteWindow()) < 0) return hr;
    if ((hr = WriteLineLength()) < 0) return hr;
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    UpdateFrameTrailer();
    return S_OK;
}

HRESULT CModel08::StopCamera() {
    bLegacyInit(usbproto::kLegacyStop);
    SleepMs(10);
    const HRESULT hr = WriteReg(0x301A, 0x10C8);
    SleepMs(20);
    return hr;
}

HRESULT CModel08::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    WriteLineLength();
    if (on) {
        // The still runs at level 0 without changing the pipeline's stored level, which is why the
        // other branch can restore it from SpeedLevel(). The exposure is passed the same level 0,
        // so its clock factor (80) matches the PLL value just written.
        SetSpeedInternal(0);
        SleepMs(5);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
        SleepMs(5);
    }
    const HRESULT hr = WriteWindow();
    SleepMs(20);
    return hr;
}

}  // namespace vandrel
