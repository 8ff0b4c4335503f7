/*
 * Drives three models through one code path, with their differences held in a constant table that
 * spec_ points into. A region write computes window, read mode and line length together, stores
 * the length, then has the exposure recomputed in it. Speed and bin/skip changes write no
 * registers here; they take effect when SetRoiInternal next reads them. A still replaces the
 * window with the whole frame and fixed timing, and ending it requests the video region again.
 * lineLength_ is what exposures count in, while sensorLineLength_ tracks what the sensor holds.
 */
#include "models/familyB/group_l.h"

#include <algorithm>

#include "base/clock.h"
#include "models/driver/gain_codes.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

using modelids::Model;

// Takes the place of an address in a register list; the value after it is the pause length, so
// entries stay in pairs.
constexpr uint16_t P = kListPause;

// clang-format off
constexpr GroupLModel kModels[] = {
    {Model::kModel10, {232, 156, 96}, {158, 104, 54},
     {{6000, 3500, 3000, 2500, 2200, 1972},
      {3000, 2500, 2000, 1500, 1200, 800},
      {2500, 2000, 1600, 1300, 1000, 700}},
     {12528, 8200, 4600}, {2891, 1600, 900}, 0xCC00, false, 8500},
    {Model::kModel11, {120, 84, 60}, {74, 48, 28},
     {{8000, 4000, 3500, 3000, 2500, 2024},
      {5000, 3000, 2500, 1800, 1200, 812},
      {3000, 2000, 1800, 1500, 1250, 756}},
     {12976, 8488, 4744}, {2891, 1600, 900}, 0xDA00, false, 9000},
    {Model::kModel12, {72, 80, 80}, {8, 16, 12},
     {{6000, 4000, 3500, 3000, 2500, 1832},
      {5000, 3000, 2500, 2000, 1500, 916},
      {6000, 3500, 3000, 2500, 1800, 1208}},
     {13168, 8584, 4792}, {2891, 1600, 900}, 0xE000, true, 9000},
};

// The sensor's reset and set-up before the window: clock, then the control
// words of the readout.
constexpr uint16_t kSetUp[] = {0x0100, 0,      0x0104, 0x0100, 0x0300, 6,      0x0302, 1,
                               0x0308, 12,     0x030A, 1,      0x0304, 1,      0x0306, 24,
                               0x0104, 0,      P,      20,     0x31AE, 0x0301, 0x3064, 0x0805,
                               0x3170, 0x0071, 0x301A, 0x10DE};
// clang-format on

constexpr uint16_t kGroupHold = 0x0104;
constexpr uint16_t kResetReg = 0x0103;
constexpr uint16_t kResetValue = 0x0100;
constexpr uint16_t kControlReg = 0x301A;
constexpr uint16_t kStreaming = 0x10DE;
constexpr uint16_t kLineLengthReg = 0x300C;
constexpr uint16_t kRowsReg = 0x3012;
constexpr uint32_t kResetPauseMs = 100;
constexpr uint32_t kRowsPerTransfer = 64;
constexpr uint16_t kMaxRows = 0xFFFF;

// The sensor shows 0x2Cxx in register 0x0000 once it is up.
constexpr SensorIdentityWait kIdentityWait = {
    0x0000, 0xFF00, 0x2C00, 30, GroupLDevice::kIdentityGiveUpMs, true};

// The smallest line lengths: full resolution, and the reduced ones skipped
// or binned (plus half the window width).
constexpr uint32_t kMinLineFull = 1648;
constexpr uint32_t kMinLineFullPerHalfWidth = 1134;
constexpr uint32_t kMinLineSkip = 1648;
constexpr uint32_t kMinLineBin = 1632;

// Keeps the low 16 bits, the width of a register value.
uint16_t Word(uint32_t v) {
    return static_cast<uint16_t>(v);
}

}  // namespace

const GroupLModel* GroupLModelOf(modelids::Model model) {
    for (const GroupLModel& m : kModels)
        if (m.model == model) return &m;
    return nullptr;
}

// Both lookups are dereferenced unchecked, so the model must have a row in this table and in the
// family's; the three instantiated models do. spec_ has to stay declared before the two lengths,
// which are initialised from it.
GroupLDevice::GroupLDevice(modelids::Model model, const char* identifier,
                           const OrvixcamModelInfo* info, Implcfg* settings,
                           ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(model), identifier, info, settings, pipeline),
      spec_(*GroupLModelOf(model)),
      lineLength_(spec_.initialLineLength),
      sensorLineLength_(spec_.initialLineLength) {}

// A window write puts its own line length on the sensor and so ends any stretch, which is why both
// values are set together.
void GroupLDevice::StoreLineLength(uint16_t length) {
    lineLength_ = length;
    sensorLineLength_ = length;
}

HRESULT GroupLDevice::SetExpoTimeInternal(uint32_t us) {
    const uint32_t base = lineLength_;
    // Binned rows below full resolution take two lines each.
    const bool binned = Resolution() != 0 && !Pipeline().SkipMode();
    const uint32_t L = binned ? (2 * base) & 0xFFFF : base;
    // Rounded to the nearest line: 10000 µs at a base of 8500 gives (960000 + 4250) / 8500 = 113,
    // and binned, with L = 17000, 56. A zero length gives zero lines instead of a division by
    // zero.
    const uint64_t lines = L ? (uint64_t{us} * kPixelClock + L / 2) / L : 0;
    // With a base of 2000 the count passes 65535 above about 1.37 s, and the stretched length then
    // differs from the stored one.
    const FittedRows fit = FitRows(lines, base, kMaxRows);
    // The length is recorded only after its write succeeds, so a failed write is tried again with
    // the next exposure. Once a short exposure follows a long one, this same test restores the
    // base length.
    if (fit.lineLength != sensorLineLength_) {
        const HRESULT hr = WriteReg(kLineLengthReg, Word(fit.lineLength));
        if (hr < 0) return hr;
        sensorLineLength_ = Word(fit.lineLength);
    }
    return WriteReg(kRowsReg, Word(fit.rows));
}

HRESULT GroupLDevice::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t g = percent;
    auto code = [&](uint32_t x) {
        return spec_.multiplierGain ? MultiplierGainCode(x * 105 / 100, 7, 0x0069)
                                    : DoublingGainCode(x);
    };
    // The four gains are written inside the group hold so that they change together. For 200
    // percent, 0x3058 is coded from 230 and 0x305A from 316.
    return WriteList({kGroupHold, 0x0100, 0x3056, code(g), 0x3058, code(g * 115 / 100), 0x305A,
                      code(g * 158 / 100), 0x305C, code(g), kGroupHold, 0});
}

void GroupLDevice::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    // ReadoutOf looks up the skip mode when the window is written, so requesting a region write is
    // enough here.
    SetPendingRegion(true);
}

// At full resolution the skip mode makes no difference. frameExtra is the number of lines a region
// adds to its height for the frame length; stills use the table's frame length instead.
GroupLDevice::Readout GroupLDevice::ReadoutOf(uint8_t resolution) const {
    const bool skip = Pipeline().SkipMode();
    switch (resolution) {
        case 0:
            return {0x0041, 0x0121, 143};
        case 1:
            return {Word(skip ? 0x00C3 : 0x04C3), Word(skip ? 0x0121 : 0x0222), 226};
        default:
            return {Word(skip ? 0x01C7 : 0x05C7), Word(skip ? 0x0121 : 0x0222), 216};
    }
}

HRESULT GroupLDevice::SetRoiInternal(const DeviceRect& rect) {
    const uint8_t res = Resolution();
    if (res > 2) return S_OK;
    const RegionWindow win = WindowOf(rect);
    const int32_t x0 = win.x, y0 = win.y, w = win.width, h = win.height;
    // k is the number of sensor columns or rows per image pixel: 1, 2 or 4.
    const int32_t k = 1 << res;
    const int32_t xs = k * x0 + spec_.startX[res], ys = k * y0 + spec_.startY[res];
    // The end address is inclusive. At k = 1 it is start + w - 1; at k = 2 it falls 3 short: on
    // Model10, x0 = 100 and w = 1000 give 200 + 156 = 356 to 356 + 2000 - 3 = 2353.
    const int32_t xe = xs + k * w - (2 * k - 1), ye = ys + k * h - (2 * k - 1);
    const Readout readout = ReadoutOf(res);
    // Failures are collected rather than returned at once, so the group hold opened below is
    // released even when a write in between fails.
    FirstFailure failure;
    // clang-format off
    failure(WriteList({kGroupHold, 0x0100, 0x0344, Word(xs), 0x0348, Word(xe), 0x0346, Word(ys),
                       0x034A, Word(ye), 0x3040, readout.readMode, 0x3016, readout.mode3016,
                       0x0400, 0, 0x0404, 16, 0x034C, Word(w), 0x034E, Word(h),
                       0x300A, Word(h + readout.frameExtra)}));
    // clang-format on

    const uint16_t speed = std::min<uint16_t>(Pipeline().SpeedLevel(), 5);
    // Narrow windows can fall below the floor applied next. On Model10 at resolution 2 and level
    // 5, w = 400 gives 800 + 700 = 1500, which is raised to 200 + 1632 = 1832 when binned or 1848
    // when skipping.
    uint32_t L = 2 * static_cast<uint32_t>(w) + spec_.lineBase[res][speed];
    const uint32_t half = static_cast<uint32_t>(w) / 2;
    if (res == 0)
        L = std::max({L, kMinLineFull, half + kMinLineFullPerHalfWidth});
    else
        L = std::max(L, half + (Pipeline().SkipMode() ? kMinLineSkip : kMinLineBin));
    failure(WriteReg(kLineLengthReg, Word(L)));
    failure(WriteReg(kGroupHold, 0));
    // Must come before the exposure call, which converts time to lines with the stored length.
    // That call is made even after a failed write, as it is evaluated as an argument.
    StoreLineLength(Word(L));
    return failure.Or(Pipeline().CallExpoProcTime());
}

FrameReadShape GroupLDevice::FrameReadOf(int32_t width, int32_t height,
                                         const DeviceRect* region) const {
    // Without a model the full width is 0, so a real width takes the 64-row size; 2000 columns
    // then give 128000 bytes.
    const uint32_t full = Model() ? Model()->res[0].width : 0;
    const auto w = static_cast<uint32_t>(width);
    return {w == full ? spec_.fullWidthTransfer : w * kRowsPerTransfer,
            FrameBytesOf(width, height, region)};
}

HRESULT GroupLDevice::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    // The sensor has to identify itself before it is reset; giving up ends the start with no
    // register written here.
    HRESULT hr = WaitForSensorIdentity(kIdentityWait, "StartCamera");
    if (hr < 0) return hr;
    WriteReg(kResetReg, kResetValue);
    SleepMs(kResetPauseMs);
    if ((hr = WriteList(kSetUp)) < 0) return hr;
    // The stored region, or the whole frame; its failure fails the start.
    hr = WriteStoredRegion();
    // A success code other than S_OK is reported as S_OK.
    return hr < 0 ? hr : S_OK;
}

HRESULT GroupLDevice::StopCamera() {
    const HRESULT hr = WriteReg(kResetReg, kResetValue);
    SleepMs(kResetPauseMs);
    return hr;
}

HRESULT GroupLDevice::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    const uint8_t res = Resolution();
    if (on && res <= 2) {
        const OrvixcamResolution full = CurrentResolution();
        const uint32_t k = 1u << res, W = full.width, H = full.height;
        const uint32_t X = spec_.startX[res], Y = spec_.startY[res];
        const Readout readout = ReadoutOf(res);
        // Same address arithmetic as SetRoiInternal with the region at the origin and the full
        // image size of this resolution.
        WriteList({kGroupHold, 0x0100, 0x0344, Word(X), 0x0348, Word(X + k * W - (2 * k - 1)),
                   0x0346, Word(Y), 0x034A, Word(Y + k * H - (2 * k - 1)), 0x3040,
                   readout.readMode});
        WriteReg(0x3016, readout.mode3016);
        WriteList({0x0400, 0, 0x0404, 16, 0x034C, Word(W), 0x034E, Word(H), kLineLengthReg,
                   spec_.stillLineLength[res], 0x300A, spec_.stillFrameLength[res], kGroupHold, 0});
        // The exposure below then counts in the still's longer line: 10000 µs on Model10 at full
        // resolution is 960000 / 12528, or 77 lines. The value stays in force until the next
        // region write stores its own.
        StoreLineLength(spec_.stillLineLength[res]);
        SleepMs(5);
        Pipeline().CallExpoProcTime();
    } else if (!on) {
        // The video window is written again before the next frame.
        SetPendingRegion(true);
    }
    SleepMs(30);
    return WriteReg(kControlReg, kStreaming);
}

}  // namespace vandrel
