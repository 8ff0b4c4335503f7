/*
 * Turns exposure time, gain and speed level into register writes for a sensor that is read in one
 * fixed window. Exposure becomes a row count, the time in 48 MHz clocks divided by a line length
 * that depends on resolution and speed level. Starting resets the sensor, forgets the cached upper
 * row bits, writes the window and then has the pipeline apply its speed level. A still borrows the
 * timing of level 0, and the call that ends it hands the timing back to the pipeline.
 */
#include "models/familyB/model18.h"

#include <algorithm>

#include "base/clock.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

// Exposure divisors by resolution and speed level 0..5 (the line length in
// clocks of 48 MHz).
constexpr uint32_t kDivisor[2][6] = {{9400, 4700, 4300, 2350, 2150, 2050},
                                     {7600, 3800, 3400, 1900, 1700, 1600}};
// Pixel-clock control and horizontal blanking by speed level 0..5.
constexpr uint16_t kClock[6] = {0x8002, 0x8001, 0x8001, 0x8000, 0x8000, 0x8000};
// Tied to kDivisor: blanking plus 1969 (first row) or 1495 (second), times 4 at level 0, 2 at
// levels 1 and 2, and 1 above. Level 2 of the first row gives (181 + 1969) x 2 = 4300. Change both
// tables together, or exposures come out wrong.
constexpr uint16_t kBlanking[2][6] = {{381, 381, 181, 381, 181, 81},
                                      {405, 405, 205, 405, 205, 105}};
constexpr uint16_t kVerticalBlanking = 100;
constexpr uint32_t kRowClock = 48;

// clang-format off
constexpr uint16_t kStart[] = {0x0A, 0x8000, 0x0D, 1, P, 30, 0x0D, 0, P, 30, 0x01, 0x15,
                               0x02, 0x21, 0x20, 0, 0x1E, 0x8040, 0x4E, 0x30, 0x49, 0};
// A 1600 x 1200 window from row 188, column 256.
constexpr uint16_t kWindow[] = {0x01, 0xBC, 0x02, 0x100, 0x03, 0x4AF, 0x04, 0x63F};
// clang-format on
constexpr uint16_t kAddressMode[2] = {0, 0x11};

uint8_t RowOf(uint8_t resolution) {
    return std::min<uint8_t>(resolution, 1);
}
uint16_t LevelOf(uint16_t level) {
    return std::min<uint16_t>(level, 5);
}

}  // namespace

CModel18::CModel18(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(modelids::kModel18), identifier, info, settings,
                      pipeline) {}

HRESULT CModel18::SetExposure(uint32_t us, uint16_t speed) {
    const uint64_t D = kDivisor[RowOf(Resolution())][LevelOf(speed)];
    // Half the divisor is added to round to the nearest row: 10000 us at 9400 clocks is 51.06, so
    // 51 rows.
    return rows_.Write(*this, (uint64_t{us} * kRowClock + D / 2) / D);
}

HRESULT CModel18::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel18::SetExpoAGainInternal(uint16_t percent) {
    const uint16_t code = FifteenthsGainCode(percent);
    return WriteList({0x2B, code, 0x2C, code, 0x2D, code, 0x2E, code});
}

// The blanking depends on the resolution, so the resolution index must be set before this runs.
// The row count is not adjusted to the new line length here.
HRESULT CModel18::SetSpeedInternal(uint16_t level) {
    WriteReg(0x05, kBlanking[RowOf(Resolution())][LevelOf(level)]);
    WriteReg(0x06, kVerticalBlanking);
    WriteReg(0x0A, kClock[LevelOf(level)]);
    return S_OK;
}

FrameReadShape CModel18::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    return {static_cast<uint32_t>(width) * 64, static_cast<uint32_t>(width * height)};
}

HRESULT CModel18::WriteFullWindow() {
    const HRESULT hr = WriteList(kWindow);
    const uint16_t mode = kAddressMode[RowOf(Resolution())];
    WriteReg(0x22, mode);
    WriteReg(0x23, mode);
    return hr;
}

HRESULT CModel18::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    const HRESULT hr = WriteList(kStart);
    if (hr < 0) return hr;
    // Must follow the reset in kStart: with a stale cache, a long exposure with the same upper
    // bits would skip its write to 0x08.
    rows_.Reset();
    WriteFullWindow();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return S_OK;
}

HRESULT CModel18::StopCamera() {
    return WriteReg(0x0D, 1);
}

HRESULT CModel18::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    if (on) {
        // Called directly, so the pipeline's own level stays stored for the call that ends the
        // still.
        SetSpeedInternal(0);
        SleepMs(5);
        // The level must match the one just written. SetExpoTimeInternal would use the pipeline's
        // level, and at level 5 would count about 4.6 times too many rows (9400 / 2050).
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteFullWindow();
    const HRESULT hr = WriteReg(0x0B, 1);
    SleepMs(5);
    return hr;
}

}  // namespace vandrel
