/*
 * Programs a sensor with short register addresses and a 20-bit row count, so long exposures need
 * no line stretching. No line length is stored: each exposure looks it up from resolution, link
 * and skip mode, and takes its clock rate from the speed level. The window's horizontal blanking
 * is chosen by the same column index, so the two tables have to agree. A change of mode or speed
 * calls for a new exposure.
 */
#include "models/familyA/model06.h"

#include <algorithm>

#include "base/clock.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

// clang-format off
constexpr uint16_t kReset[] = {0x0D, 1, P, 30, 0x0D, 0, P, 30};
constexpr uint16_t kPllStart[] = {0x10, 0x51, 0x11, 0x4001, 0x12, 7, P, 30, 0x10, 0x53};
constexpr uint16_t kInit[] = {P, 10, 0x49, 0, 0x0A, 0x8000, 0x20, 0x4040};
constexpr uint16_t kStop[] = {P, 10, 0x0D, 1, P, 30, 0x0D, 0};
// clang-format on

// Pixel clocks per µs by speed level; the PLL's multiplier by level.
constexpr uint32_t kExposureFactor[7] = {78, 81, 84, 87, 90, 93, 96};
constexpr uint16_t kPllMultiplier[6] = {54, 56, 56, 58, 60, 62};
constexpr uint16_t kPllAboveTable = 0x4001;

// Line length by resolution: USB 3 bin, USB 3 skip, USB 2 bin, USB 2 skip.
constexpr uint32_t kLineLength[3][4] = {
    {3460, 3460, 6560, 6560}, {3200, 2520, 3280, 3280}, {3840, 1840, 3840, 2040}};

// Readout window: last row, address mode (bin, skip), horizontal blanking
// (USB 3 bin, USB 3 skip, USB 2 bin, USB 2 skip).
struct Window {
    uint16_t lastRow;
    uint16_t modeBin, modeSkip;
    uint16_t blanking[4];
};
// Twice the blanking plus 2560, 1280 or 640, by resolution, gives the matching kLineLength entry:
// 1280 + 2 * 620 = 2520. Change both tables together, or exposure times drift.
constexpr Window kWindows[3] = {
    {1921, 0x00, 0x00, {450, 450, 2000, 2000}},
    {1919, 0x11, 0x01, {960, 620, 1000, 1000}},
    {1919, 0x33, 0x03, {1600, 600, 1600, 700}},
};

// Codes come in two ranges, the upper one in steps of two: 63 gives 0x13F, and 72 gives 0x140 + 36
// = 0x164. Values outside 8 to 126 get 0x10C, the code for 100 percent, since ChannelGain turns
// 100 into 12. Channel gains from 67 to 1058 percent stay within the ranges.
uint16_t GainCode(uint32_t c) {
    if (c >= 8 && c <= 63) return static_cast<uint16_t>(0x100 + c);
    if (c >= 64 && c <= 126) return static_cast<uint16_t>(0x140 + c / 2);
    return 0x10C;
}

uint16_t ChannelGain(uint32_t percent) {
    return GainCode(12 * percent / 100);
}

}  // namespace

CModel06::CModel06(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : FamilyADevice(modelids::kModel06, identifier, info, settings, pipeline) {}

// Rounds to the nearest row by adding half a line first. At 2000000 µs, speed 6 and line length
// 1840 the count is 104348, or 0x1979C, so 0x08 gets 1 and 0x09 gets 0x979C.
HRESULT CModel06::SetExposure(uint32_t us, uint16_t speed) {
    const int column = (IsUsb2() ? 2 : 0) + (Pipeline().SkipMode() ? 1 : 0);
    const uint64_t L = kLineLength[std::min<uint8_t>(Resolution(), 2)][column];
    const uint64_t k = kExposureFactor[std::min<uint16_t>(speed, 6)];
    uint64_t rows = (uint64_t{us} * k + L / 2) / L;
    if (rows > 0xFFFFFFFFu) rows = 0;
    return WriteList({0x08, static_cast<uint16_t>((rows >> 16) & 0xF), 0x09,
                      static_cast<uint16_t>(rows & 0xFFFF)});
}

HRESULT CModel06::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel06::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t a = percent;
    return WriteList({0x2B, ChannelGain(a), 0x2C, ChannelGain(a * 141 / 100), 0x2D,
                      ChannelGain(a * 142 / 100), 0x2E, ChannelGain(a)});
}

HRESULT CModel06::SetSpeedInternal(uint16_t level) {
    // The multiplier sits in the high byte above a low byte of 1: level 0 gives 54 * 256 + 1 =
    // 0x3601. Level 6 and up use 0x4001, the value that kPllStart also loads.
    const uint16_t pll =
        level < 6 ? static_cast<uint16_t>(kPllMultiplier[level] * 256 + 1) : kPllAboveTable;
    // 0x10 takes 0x53 only after the new PLL values and a pause; keep this order.
    return WriteList({0x10, 0x51, 0x11, pll, 0x12, 7, P, 30, 0x10, 0x53});
}

FrameReadShape CModel06::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    return {static_cast<uint32_t>(32 * width),
            static_cast<uint32_t>(width * height) + (FrameTrailer() ? 1 : 0)};
}

// Last column and row count from zero, so 2559 and 1921 span 2560 x 1922.
HRESULT CModel06::WriteWindow() {
    const Window& w = kWindows[std::min<uint8_t>(Resolution(), 2)];
    const bool skip = Pipeline().SkipMode();
    const uint16_t mode = skip ? w.modeSkip : w.modeBin;
    const uint16_t blanking = w.blanking[(IsUsb2() ? 2 : 0) + (skip ? 1 : 0)];
    const HRESULT hr =
        WriteList({0x04, 2559, 0x03, w.lastRow, 0x22, mode, 0x23, mode, 0x05, blanking});
    if (hr < 0) return hr;
    return WriteReg(0x06, 34);
}

HRESULT CModel06::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr;
    if ((hr = WriteList(kReset)) < 0) return hr;
    if ((hr = WriteList(kPllStart)) < 0) return hr;
    if ((hr = WriteList(kInit)) < 0) return hr;
    if ((hr = WriteWindow()) < 0) return hr;
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    UpdateFrameTrailer();
    return S_OK;
}

HRESULT CModel06::StopCamera() {
    bLegacyInit(usbproto::kLegacyStop);
    return WriteList(kStop);
}

// The resolution index is set first because both the exposure and the window look it up. The write
// to 0x0B comes last, after speed, exposure and window, and its result alone is returned.
HRESULT CModel06::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    if (on) {
        SetSpeedInternal(0);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteWindow();
    return WriteReg(0x0B, 1);
}

// The window carries the new address mode and blanking; the exposure call follows because the line
// length used for the row count changes with them.
void CModel06::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    WriteWindow();
    Pipeline().CallExpoProcTime();
}

}  // namespace vandrel
