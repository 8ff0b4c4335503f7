/*
 * Programs a sensor with 16-bit registers whose line length depends on both speed level and
 * resolution. StartCamera polls the identity register, resets the sensor, writes two set-up lists
 * and the window, then reapplies the speed level. No line length is cached: exposure and speed
 * writes each look it up from the level and the current resolution, so both have to be redone when
 * either changes.
 */
#include "models/familyA/model09.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

constexpr uint16_t kIdentityReg = 0x3000;
constexpr uint16_t kIdentity = 0x2402;
// Five reads with a pause between them wait at most 4 x 30 = 120 ms.
constexpr int kIdentityReads = 5;
constexpr uint32_t kIdentityPauseMs = 30;

// clang-format off
constexpr uint16_t kInit1[] = {0x301A, 0x10D8, 0x3030, 0x0028, 0x302E, 0x0002, 0x302C, 0x0002,
                               0x302A, 0x0005, P, 10, 0x301A, 0x10DE};
// 0x3012 is the row count that SetExposure writes; 0x02A0 gives 672 rows until an exposure
// replaces it.
constexpr uint16_t kInit2[] = {0x301A, 0x10D8, P, 200, 0x3082, 0x0029, 0x301E, 0x0000,
                               0x3044, 0x0000, 0x30D4, 0xE007, 0x3012, 0x02A0, P, 200,
                               0x3064, 0x1802, 0x301A, 0x10DC};
// clang-format on

// Line length by speed level (0..5) and resolution; the exposure uses the
// level-5 row above level 5, the speed write 2600.
constexpr uint16_t kLineLength[6][2] = {{2600, 1930}, {2400, 1830}, {2200, 1730},
                                        {2000, 1630}, {1800, 1530}, {1600, 1480}};
constexpr uint16_t kLineLengthAboveTable = 2600;

struct Window {
    uint16_t xEnd, yEnd, binning;
};
// The first row covers columns 0 to 1279 and rows 2 to 961, that is 1280 x 960, since both ends
// are inclusive.
constexpr Window kWindows[2] = {{1279, 961, 0}, {1281, 963, 2}};

uint8_t ResolutionRow(uint8_t index) {
    return std::min<uint8_t>(index, 1);
}

// Fixed point with five fraction bits, truncated: 1.5 gives 32 + 16 = 48, and 1.95 gives 32 + 30 =
// 62.
uint16_t GainCode(double x) {
    const double whole = std::trunc(x);
    return static_cast<uint16_t>(static_cast<int>(whole) * 32 +
                                 static_cast<int>(std::trunc((x - whole) * 32)));
}

}  // namespace

CModel09::CModel09(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : FamilyADevice(modelids::kModel09, identifier, info, settings, pipeline) {}

HRESULT CModel09::SetExposure(uint32_t us, uint16_t speed) {
    const uint32_t L = kLineLength[std::min<uint16_t>(speed, 5)][ResolutionRow(Resolution())];
    // Rounded to the nearest row: 10000 µs at level 0 and full resolution gives (480000 + 1300) /
    // 2600 = 185. The clamp below starts to act at about 2.02 s with the shortest line (1480) and
    // 3.55 s with the longest (2600).
    const uint64_t rows = (48ull * us + L / 2) / L;
    // The count register is 16 bits wide; a longer count would wrap to a short exposure.
    return WriteReg(0x3012, static_cast<uint16_t>(std::min<uint64_t>(rows, 0xFFFF)));
}

HRESULT CModel09::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel09::SetExpoAGainInternal(uint16_t percent) {
    uint16_t analog = 0, column = 0;
    // Both registers are read before anything is written, because only some of their bits may
    // change; a failed read therefore leaves the gain as it was.
    HRESULT hr = ReadReg(0x30B0, &analog);
    if (hr < 0) return hr;
    hr = ReadReg(0x3EE4, &column);
    if (hr < 0) return hr;
    const double g = percent * 0.01;
    // Clears bits 4 and 5 of 0x30B0 and sets bit 8 of 0x3EE4, keeping the rest. For 150 percent
    // the four gains are 48, 48, 57 (1.2 x 1.5 = 1.8) and 62 (1.3 x 1.5 = 1.95).
    const uint16_t writes[] = {0x30B0, static_cast<uint16_t>(analog & 0xFFCF),
                               0x3EE4, static_cast<uint16_t>(column | 0x0100),
                               0x3056, GainCode(g),
                               0x305C, GainCode(g),
                               0x305A, GainCode(1.2 * g),
                               0x3058, GainCode(1.3 * g)};
    return WriteList(writes);
}

HRESULT CModel09::SetSpeedInternal(uint16_t level) {
    const uint16_t L =
        level <= 5 ? kLineLength[level][ResolutionRow(Resolution())] : kLineLengthAboveTable;
    // The line length is changed between writing 0 and 0x0100 to register 0x0100, with a pause
    // after each half.
    return WriteList({0x0100, 0, 0x300C, L, P, 20, 0x0100, 0x0100, P, 30});
}

FrameReadShape CModel09::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    // One byte per pixel and 64 rows per transfer: 1280 x 960 gives 81920 and 1228800 bytes.
    return {static_cast<uint32_t>(64 * width), static_cast<uint32_t>(width * height)};
}

HRESULT CModel09::WriteWindow() {
    const Window& w = kWindows[ResolutionRow(Resolution())];
    return WriteList({0x3004, 0, 0x3008, w.xEnd, 0x3002, 2, 0x3006, w.yEnd, 0x300A, 1000, 0x3032,
                      w.binning, 0x301A, 0x10DC});
}

HRESULT CModel09::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    // The sensor may take a moment after power-up; it is programmed whatever it answers.
    for (int i = 0; i < kIdentityReads; ++i) {
        uint16_t id = 0;
        if (ReadReg(kIdentityReg, &id) >= 0 && id == kIdentity) break;
        if (i + 1 < kIdentityReads) SleepMs(kIdentityPauseMs);
    }
    HRESULT hr = WriteReg(0x301A, 1);
    if (hr < 0) return hr;
    SleepMs(100);
    if ((hr = WriteList(kInit1)) < 0) return hr;
    if ((hr = WriteList(kInit2)) < 0) return hr;
    if ((hr = WriteWindow()) < 0) return hr;
    SleepMs(10);
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return S_OK;
}

HRESULT CModel09::StopCamera() {
    const HRESULT hr = WriteReg(0x301A, 1);
    SleepMs(100);
    return hr;
}

HRESULT CModel09::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    // The index comes first because the line length and the window below are chosen by
    // Resolution().
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    if (on) {
        // Level 0 goes straight to the sensor and the pipeline keeps its own level, which the
        // other branch reapplies when the still ends. The exposure is counted with the same level
        // 0 row.
        SetSpeedInternal(0);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteWindow();
    SleepMs(30);
    return WriteReg(0x301A, 0x10DC);
}

}  // namespace vandrel
