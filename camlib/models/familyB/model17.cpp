#include "models/familyB/model17.h"

#include <algorithm>

#include "base/clock.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

// Pixel-clock control, horizontal and vertical blanking by resolution and
// speed level 0..5.
struct Timing {
    uint16_t clock, horizontal, vertical;
};
// clang-format off
constexpr Timing kTiming[3][6] = {
    {{0x8002, 153, 100}, {0x8001, 353, 150}, {0x8001, 153, 100},
     {0x8000, 553, 200}, {0x8000, 353, 150}, {0x8000, 153, 100}},
    {{0x8002, 281, 100}, {0x8001, 181, 100}, {0x8001, 81, 50},
     {0x8000, 281, 150}, {0x8000, 181, 100}, {0x8000, 81, 50}},
    {{0x8002, 257, 60}, {0x8001, 357, 50}, {0x8001, 257, 40},
     {0x8000, 457, 60}, {0x8000, 357, 50}, {0x8000, 257, 40}},
};
// clang-format on

// Window origin and sampling by resolution: first row and column of (0, 0),
// the sampling factor (array pixels per pixel) and the address mode.
struct Origin {
    uint16_t row, column, factor, mode;
};
constexpr Origin kOrigin[3] = {{20, 32, 1, 0}, {20, 32, 2, 0x11}, {22, 36, 3, 0x22}};

// The exposure's line length: max(blanking + width + A, B), by resolution.
struct LineRule {
    uint32_t add, least;
};
constexpr LineRule kLineRule[3] = {{369, 647}, {695, 1305}, {1013, 1947}};
constexpr uint32_t kRowClock = 48;

// The still windows: the list, then the blanking for 0x05 and 0x06 and the
// width the exposure counts with.
struct Still {
    uint16_t list[14];
    uint16_t horizontal, vertical, width;
};
// clang-format off
constexpr Still kStill[3] = {
    {{0x01, 0x14, 0x02, 0x20, 0x03, 0x5FF, 0x04, 0x7FF, 0x22, 0, 0x23, 0, 0x0A, 0x8002}, 899, 100, 2048},
    {{0x01, 0x14, 0x02, 0x20, 0x03, 0x5FF, 0x04, 0x7FF, 0x22, 0x11, 0x23, 0x11, 0x0A, 0x8002}, 349, 150, 1536},
    {{0x01, 0x16, 0x02, 0x24, 0x03, 0x5F9, 0x04, 0x7F7, 0x22, 0x22, 0x23, 0x22, 0x0A, 0x8002}, 349, 150, 680},
};
constexpr uint16_t kStart[] = {0x0A, 0x8000, 0x0D, 1, P, 10, 0x0D, 0, P, 10, 0x01, 0x15,
                               0x02, 0x21, 0x20, 0, 0x1E, 0x8040, 0x4E, 0x30, 0x49, 0};
// clang-format on

uint16_t Word(int64_t v) {
    return static_cast<uint16_t>(v);
}
uint8_t RowOf(uint8_t resolution) {
    return std::min<uint8_t>(resolution, 2);
}
int32_t DownTo(int32_t v, int32_t step) {
    return v / step * step;
}
int32_t UpTo(int32_t v, int32_t step) {
    return (v + step - 1) / step * step;
}

}  // namespace

CModel17::CModel17(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(modelids::kModel17), identifier, info, settings,
                      pipeline) {}

HRESULT CModel17::SetExposure(uint32_t us, uint16_t speed) {
    const LineRule& rule = kLineRule[RowOf(Resolution())];
    uint64_t L = std::max<uint64_t>(uint64_t{blanking_} + windowWidth_ + rule.add, rule.least);
    if (speed == 0)
        L *= 4;
    else if (speed <= 2)
        L *= 2;
    return rows_.Write(*this, (uint64_t{us} * kRowClock + L / 2) / L);
}

HRESULT CModel17::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel17::SetExpoAGainInternal(uint16_t percent) {
    const uint16_t code = FifteenthsGainCode(percent);
    return WriteList({0x2B, code, 0x2C, code, 0x2D, code, 0x2E, code});
}

DeviceRect CModel17::AlignRoi(const DeviceRect& rect) const {
    const uint8_t res = Resolution();
    const int32_t step = res == 1 ? 2 : res == 2 ? 6 : 1;
    return {DownTo(rect.left, step), DownTo(rect.top, 2), UpTo(rect.right, step),
            UpTo(rect.bottom, 2)};
}

HRESULT CModel17::SetRoiInternal(const DeviceRect& rect) {
    const uint8_t row = RowOf(Resolution());
    const RegionWindow win = WindowOf(rect);
    const int32_t x = win.x, y = win.y, w = win.width, h = win.height;
    const Origin& o = kOrigin[row];
    const int32_t n = o.factor;
    FirstFailure failure;
    failure(WriteList({0x01, Word(o.row + n * y), 0x02, Word(o.column + n * x), 0x03,
                       Word(n * h - 1), 0x04, Word(n * w - 1), 0x22, o.mode, 0x23, o.mode}));
    const Timing& t = kTiming[row][std::min<uint16_t>(Pipeline().SpeedLevel(), 5)];
    failure(WriteReg(0x0A, t.clock));
    failure(WriteReg(0x05, t.horizontal));
    failure(WriteReg(0x06, t.vertical));
    blanking_ = t.horizontal;
    windowWidth_ = Word(w);
    return failure.Or(Pipeline().CallExpoProcTime());
}

FrameReadShape CModel17::FrameReadOf(int32_t width, int32_t height,
                                     const DeviceRect* region) const {
    return {static_cast<uint32_t>(width) * 64, FrameBytesOf(width, height, region)};
}

HRESULT CModel17::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr = WriteList(kStart);
    if (hr < 0) return hr;
    // The reset cleared the row count's upper bits.
    rows_.Reset();
    // The stored region, or the whole frame; its failure fails the start.
    hr = WriteStoredRegion();
    return hr < 0 ? hr : S_OK;
}

HRESULT CModel17::StopCamera() {
    return WriteReg(0x0D, 1);
}

HRESULT CModel17::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    if (on) {
        const Still& s = kStill[RowOf(Resolution())];
        WriteList(s.list);
        WriteReg(0x05, s.horizontal);
        WriteReg(0x06, s.vertical);
        blanking_ = s.horizontal;
        windowWidth_ = s.width;
        SleepMs(5);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
        WriteReg(0x0B, 1);
    } else {
        // The video window is written again before the next frame.
        SetPendingRegion(true);
    }
    SleepMs(20);
    return S_OK;
}

}  // namespace vandrel
