/*
 * Controls a sensor whose exposure time depends on window width, horizontal blanking and speed
 * level. windowWidth_ and blanking_ carry the first two from the window writes to SetExposure, so
 * a window must be written before an exposure is computed. StartCamera runs the start list, writes
 * the full window and then reapplies the speed level. A region write reprograms the window and has
 * the exposure recomputed, because a new width changes the duration of a row.
 */
#include "models/familyB/model15.h"

#include <algorithm>

#include "base/clock.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

// Marks a pause in a register list; the value after it is its length, so entries stay in pairs.
constexpr uint16_t P = kListPause;

// Pixel clock (MHz) and clock generator (M, P) by speed level 0..6.
constexpr uint32_t kPixelClock[7] = {24, 30, 32, 36, 40, 42, 48};
struct ClockGenerator {
    uint16_t m, p;
};
// Must stay in step with kPixelClock, where each entry equals 12 x M / P: level 1 gives 12 x 20 /
// 8 = 30 and level 6 gives 12 x 16 / 4 = 48.
constexpr ClockGenerator kClockGenerator[7] = {{24, 12}, {20, 8}, {24, 9}, {24, 8},
                                               {20, 6},  {28, 8}, {16, 4}};
constexpr uint16_t kMaxLevel = 6;

// Readout by resolution: sampling factor, first row and column, address
// mode and horizontal blanking with binning and with skipping.
struct ReadoutRow {
    uint16_t factor, firstRow, firstColumn;
    uint16_t modeBin, modeSkip;
    uint16_t blankingBin, blankingSkip;
};
// The factor is the number of sensor pixels per image pixel in each direction. Blanking differs by
// mode, so switching between binning and skipping also changes the row time.
constexpr ReadoutRow kReadout[3] = {
    {1, 54, 16, 0, 0, 468, 468},
    {2, 66, 32, 0x11, 0x01, 1860, 640},
    {4, 66, 32, 0x33, 0x03, 1680, 500},
};

// clang-format off
constexpr uint16_t kStart[] = {0x0D, 1, P, 30, 0x0D, 0, P, 30, 0x10, 0x51, 0x11, 0x1001,
                               0x12, 3, P, 30, 0x10, 0x53, P, 10, 0x49, 0};
constexpr uint16_t kStop[] = {0x0D, 1, P, 10, 0x0D, 0};
// clang-format on

constexpr uint16_t kVerticalBlanking = 48;
// The row count spans 0x08 (bits 16..19) and 0x09.
constexpr uint64_t kMaxRows = 0xFFFFF;

uint16_t Word(int64_t v) {
    return static_cast<uint16_t>(v);
}

uint16_t GainCode(uint32_t x) {
    // The gain in twelfths: 100 percent gives 12 and code 0x10C. From 64 on the value is halved to
    // fit, so neighbouring steps share a code: 600 gives 72 and 0x140 + 36 = 0x164.
    const uint32_t c = x * 12 / 100;
    if (c >= 8 && c <= 63) return static_cast<uint16_t>(0x100 + c);
    if (c >= 64 && c <= 119) return static_cast<uint16_t>(0x140 + c / 2);
    return 0x10C;
}

// Division truncates toward zero, so this rounds down, and UpTo rounds up, for coordinates that
// are not negative.
int32_t DownTo(int32_t v, int32_t step) {
    return v / step * step;
}
int32_t UpTo(int32_t v, int32_t step) {
    return (v + step - 1) / step * step;
}

}  // namespace

CModel15::CModel15(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(modelids::kModel15), identifier, info, settings,
                      pipeline) {}

CModel15::Readout CModel15::ReadoutOf(uint8_t resolution) const {
    const ReadoutRow& r = kReadout[std::min<uint8_t>(resolution, 2)];
    const bool skip = Pipeline().SkipMode();
    return {r.factor, r.firstRow, r.firstColumn, skip ? r.modeSkip : r.modeBin,
            skip ? r.blankingSkip : r.blankingBin};
}

HRESULT CModel15::SetExposure(uint32_t us, uint16_t speed) {
    // Row length in pixel clocks: at resolution 0 a window 1000 wide gives 1000 + 2 x 468 = 1936.
    // At level 0, 10000 µs is then (240000 + 968) / 1936 = 124 rows.
    const uint64_t d =
        uint64_t(std::max(0, windowWidth_.load())) + 2 * uint64_t(std::max(0, blanking_.load()));
    const uint64_t clock = kPixelClock[std::min(speed, kMaxLevel)];
    // A count beyond the register pair is clamped, never wrapped.
    const uint64_t rows = d ? std::min((uint64_t{us} * clock + d / 2) / d, kMaxRows) : 0;
    // The count is split over two registers, high bits first: 70000 rows is 0x11170, written as 1
    // and 0x1170.
    const HRESULT hr = WriteReg(0x08, Word(rows >> 16));
    if (hr < 0) return hr;
    return WriteReg(0x09, Word(rows & 0xFFFF));
}

HRESULT CModel15::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel15::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t g = percent;
    // Two registers get a raised gain: for 200 percent the codes are 0x118, 0x121 (from 282),
    // 0x122 (from 284) and 0x118.
    return WriteList({0x2B, GainCode(g), 0x2C, GainCode(g * 141 / 100), 0x2D,
                      GainCode(g * 142 / 100), 0x2E, GainCode(g)});
}

HRESULT CModel15::SetSpeedInternal(uint16_t level) {
    const ClockGenerator& c = kClockGenerator[std::min(level, kMaxLevel)];
    // M goes in the high byte of 0x11 and P is stored less one, so level 0 writes 0x1801 and 11.
    // The values kStart loads, 0x1001 and 3, are those of level 6. The pause lies between the new
    // values and the second write to 0x10.
    return WriteList(
        {0x10, 0x51, 0x11, Word(c.m * 256 + 1), 0x12, Word(c.p - 1), P, 30, 0x10, 0x53});
}

DeviceRect CModel15::AlignRoi(const DeviceRect& rect) const {
    const uint8_t res = Resolution();
    // The rectangle grows outward to the grid, so the requested area stays covered: at resolution
    // 2, left 13 and right 30 become 8 and 32.
    const int32_t step = res == 1 ? 4 : res == 2 ? 8 : 2;
    return {DownTo(rect.left, step), DownTo(rect.top, 2), UpTo(rect.right, step),
            UpTo(rect.bottom, 2)};
}

void CModel15::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    const Readout r = ReadoutOf(Resolution() == 1 ? 1 : 2);
    blanking_ = r.blanking;
    WriteReg(0x22, r.mode);
    WriteReg(0x23, r.mode);
    WriteReg(0x05, r.blanking);
    // Blanking is part of the row length, so the same time now needs a different row count.
    Pipeline().CallExpoProcTime();
}

HRESULT CModel15::WriteFullWindow() {
    const OrvixcamResolution full = CurrentResolution();
    const Readout r = ReadoutOf(Resolution());
    blanking_ = r.blanking;
    const HRESULT hr =
        WriteList({0x01, r.firstRow, 0x02, r.firstColumn, 0x03, Word(r.factor * full.height - 1),
                   0x04, Word(r.factor * full.width - 1), 0x22, r.mode, 0x23, r.mode, 0x05,
                   r.blanking, 0x06, kVerticalBlanking});
    // The width kept is in image pixels, not sensor pixels, although the size registers hold the
    // sensor size less one: 1000 columns at factor 2 are written as 1999.
    windowWidth_ = static_cast<int32_t>(full.width);
    return hr;
}

HRESULT CModel15::SetRoiInternal(const DeviceRect& rect) {
    const RegionWindow win = WindowOf(rect);
    const int32_t x0 = win.x, y0 = win.y, w = win.width, h = win.height;
    HRESULT hr = S_OK;
    if (Resolution() <= 2) {
        const Readout r = ReadoutOf(Resolution());
        const int32_t k = r.factor;
        // Origins are scaled and then offset: at resolution 1, y0 = 10 gives 2 x 10 + 66 = 86. The
        // blanking comes from blanking_, the value SetExposure counts with, so sensor and exposure
        // agree.
        hr = WriteList({0x01, Word(k * y0 + r.firstRow), 0x02, Word(k * x0 + r.firstColumn), 0x03,
                        Word(k * h - 1), 0x04, Word(k * w - 1), 0x22, r.mode, 0x23, r.mode, 0x05,
                        Word(blanking_.load()), 0x06, kVerticalBlanking});
    }
    // Set before the exposure is recomputed, which reads it. A window failure takes precedence
    // over the exposure's result.
    windowWidth_ = w;
    const HRESULT exposure = Pipeline().CallExpoProcTime();
    return hr < 0 ? hr : exposure;
}

FrameReadShape CModel15::FrameReadOf(int32_t width, int32_t height,
                                     const DeviceRect* region) const {
    const uint32_t full = Model() ? Model()->res[0].width : 0;
    const auto w = static_cast<uint32_t>(width);
    return {w == full ? Constants().transferBytes : w * 64, FrameBytesOf(width, height, region)};
}

HRESULT CModel15::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    const HRESULT hr = WriteList(kStart);
    if (hr < 0) return hr;
    WriteFullWindow();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return S_OK;
}

HRESULT CModel15::StopCamera() {
    return WriteList(kStop);
}

HRESULT CModel15::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    // Runs before either branch because it stores the blanking and width of the new resolution,
    // which SetExposure needs.
    WriteFullWindow();
    if (on) {
        // The still uses level 0 for both clock and exposure without touching the pipeline's
        // level, which is reapplied when the still ends.
        SetSpeedInternal(0);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    return WriteReg(0x0B, 1);
}

}  // namespace vandrel
