/*
 * Programs a sensor with 8-bit registers, splitting wider values into a high and a low byte. Two
 * line lengths are kept: the one the speed level asks for, from which each exposure is worked out,
 * and the one the sensor holds, which a long exposure may stretch. Setting the speed makes them
 * equal again. Starting resets the sensor, loads its tables, then writes the window and speed
 * level; stopping is the same reset, so a later start has to load everything again.
 */
#include "models/familyB/model20.h"

#include "base/clock.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

constexpr uint16_t kResetReg = 0x0103;
constexpr uint32_t kResetPauseMs = 10;
constexpr uint32_t kRowClock = 48;
// Line length by speed level 0, 1, 2 (others: the slowest).
constexpr uint16_t kLineLength[3] = {6000, 4200, 3000};
// Counts up to this give the sensor's shortest exposure; the frame length
// it keeps unless a longer exposure needs more.
constexpr uint32_t kShortestRows = 5;
constexpr uint32_t kFrameLength = 1000;
constexpr uint32_t kFrameOverRows = 6;

// clang-format off
constexpr uint16_t kClock[] = {0x3039, 0x45, 0x303A, 0x60, P, 10};
constexpr uint16_t kMode[] = {0x3D01, 1, 0x3D08, 3, 0x3640, 0, 0x3641, 0, 0x3E03, 3,
                              0x3221, 0, 0x3900, 0xD5, 0x3902, 0x45, 0x3907, 0, 0x3908, 0};
// clang-format on

uint16_t High(uint32_t v) {
    return static_cast<uint16_t>((v >> 8) & 0xFF);
}
uint16_t Low(uint32_t v) {
    return static_cast<uint16_t>(v & 0xFF);
}

}  // namespace

CModel20::CModel20(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(modelids::kModel20), identifier, info, settings,
                      pipeline) {}

HRESULT CModel20::WriteLineLength(uint32_t length) {
    const HRESULT hr = WriteReg(0x320C, High(length));
    if (hr < 0) return hr;
    return WriteReg(0x320D, Low(length));
}

HRESULT CModel20::SetExpoTimeInternal(uint32_t us) {
    // Read once, so that the whole calculation uses one line length even if another thread changes
    // the speed meanwhile.
    const uint32_t L = lineLength_;
    const uint64_t count = L ? (uint64_t{us} * kRowClock + L / 2) / L : 0;
    const FittedRows fit = FitRows(count, L, kMaxRows);
    // The register is written only when the length differs. The member changes only after both
    // bytes were written, so a failed length is tried again when next asked for.
    if (fit.lineLength != sensorLineLength_) {
        const HRESULT hr = WriteLineLength(fit.lineLength);
        if (hr < 0) return hr;
        sensorLineLength_ = static_cast<uint16_t>(fit.lineLength);
    }
    const uint32_t f = fit.rows;
    // The defaults encode 6 rows, since the low four bits of the count sit in the upper half of
    // 0x3E02 (6 << 4 = 0x60). Counts up to 5, and a line length of 0, keep them.
    uint32_t e1 = 0, e2 = 0x60, frame = kFrameLength;
    if (L != 0 && f > kShortestRows) {
        e1 = (f >> 4) & 0xFF;
        e2 = (f << 4) & 0xFF;
        // The frame must stay 6 rows longer than the exposure. For 1000 rows (0x3E8) the bytes are
        // 0x3E and 0x80 and the frame grows to 1006; up to 994 rows it stays at 1000.
        if (f + kFrameOverRows > kFrameLength) frame = f + kFrameOverRows;
    }
    return WriteList({0x3E01, static_cast<uint16_t>(e1), 0x3E02, static_cast<uint16_t>(e2), 0x320E,
                      High(frame), 0x320F, Low(frame)});
}

HRESULT CModel20::SetExpoAGainInternal(uint16_t percent) {
    // Both registers form one 16-bit gain in sixteenths, and percent / 1600 is its high byte. For
    // 2000 percent the gain is 320 = 0x140, written as 1 and 0x40.
    const HRESULT hr = WriteReg(0x3E08, static_cast<uint16_t>(percent / 1600));
    if (hr < 0) return hr;
    return WriteReg(0x3E09, Low(uint32_t{percent} * 16 / 100));
}

HRESULT CModel20::SetSpeedInternal(uint16_t level) {
    const uint16_t L = level < 3 ? kLineLength[level] : kLineLength[0];
    // Drops any stretch left by a long exposure; the next exposure is fitted to the new length.
    lineLength_ = L;
    sensorLineLength_ = L;
    return WriteLineLength(L);
}

FrameReadShape CModel20::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    return {Constants().transferBytes, static_cast<uint32_t>(width * height)};
}

HRESULT CModel20::WriteWindowSize() {
    // The size comes from the current resolution, so the resolution index must be set first. A
    // width of 1280 (0x500) goes out as 5 and 0.
    const OrvixcamResolution full = CurrentResolution();
    return WriteList({0x3208, High(full.width), 0x3209, Low(full.width), 0x320A, High(full.height),
                      0x320B, Low(full.height), 0x3210, 0, 0x3211, 3, 0x3212, 0, 0x3213, 3});
}

HRESULT CModel20::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr = WriteReg(kResetReg, 1);
    if (hr < 0) return hr;
    SleepMs(kResetPauseMs);
    if ((hr = WriteList(kModel20SensorTable)) < 0) return hr;
    if ((hr = WriteList(kClock)) < 0) return hr;
    if ((hr = WriteList(kMode)) < 0) return hr;
    WriteWindowSize();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return WriteReg(0x3228, 0);
}

HRESULT CModel20::StopCamera() {
    const HRESULT hr = WriteReg(kResetReg, 1);
    SleepMs(kResetPauseMs);
    return hr;
}

HRESULT CModel20::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    // The sensor reads the window it was told: a still of another resolution
    // needs its size, and so does the video after it.
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    return WriteWindowSize();
}

}  // namespace vandrel
