/*
 * Programs the two kinds of sensor behind the bridge with their tables, readout window, line
 * length, exposure and gain. Exposure time becomes a count of sensor lines, so it depends on the
 * stored line length. WriteWindow saves the window width or the base length and then sets the
 * current speed again, which renews the line length that the exposure code divides by. The working
 * order is therefore window, speed, exposure. Each window also asks the sensor for a few pixels
 * more than the picture, and the bridge crops them off.
 */
#include "models/bridge/bridge_sensors.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"

namespace vandrel {
namespace {

uint16_t High(uint32_t v) {
    return static_cast<uint16_t>((v >> 8) & 0xFF);
}
uint16_t Low(uint32_t v) {
    return static_cast<uint16_t>(v & 0xFF);
}
uint16_t Word(uint32_t v) {
    return static_cast<uint16_t>(v);
}

// An index above 2 shares the last row, which keeps lookups inside the three-row tables.
uint8_t RowOf(uint8_t resolution) {
    return resolution < 2 ? resolution : 2;
}
// Speed levels above 2 behave as level 2.
uint16_t StepOf(uint16_t level) {
    return level < 2 ? level : 2;
}

// ---- First kind ----

constexpr uint16_t kGroupHold = 0x0104;
constexpr uint16_t kByteStreamReg = 0x0100;
constexpr uint16_t kByteIdentityHigh = 0x0016;
constexpr uint16_t kByteIdentityLow = 0x0017;
// Exposure rows: pixel clocks per µs of the USB 2 and USB 3 links.
constexpr double kRowClockUsb2 = 168.0;
constexpr double kRowClockUsb3 = 420.0;
constexpr uint32_t kRoundedRowClock = 168;
constexpr uint64_t kMinRows = 8;
constexpr uint64_t kMaxFrameLength = 65000;
// The bridge drops this many pixels at each edge of the sensor's output.
constexpr uint16_t kByteCrop = 4;
constexpr uint16_t kByteMargin = 2 * kByteCrop;

// ---- Second kind ----

constexpr uint16_t kWordIdentityReg = 0x0000;
constexpr uint16_t kWordResetReg = 0x0103;
constexpr uint16_t kWordControlReg = 0x301A;
constexpr uint16_t kWordStreaming = 0x021C;
constexpr uint32_t kWordResetPauseMs = 100;
// Line-length factors (tenths) of the speed levels 0, 1, 2 and above.
constexpr uint32_t kSpeedFactorUsb2[3] = {44, 28, 22};
constexpr uint32_t kSpeedFactorUsb3[3] = {20, 13, 10};
constexpr uint16_t kGainDouble = 200;

// Worked out in 32 bits and cut to 16 by Word when written. `base` is the line length before the
// speed factor is applied.
struct WordWindow {
    uint32_t xs, ys, xe, ye, outWidth, outHeight, readMode, frameLength, crop, base;
};

}  // namespace

// ============================ First kind ==================================

ByteSensorDevice::ByteSensorDevice(modelids::Model model, const char* identifier,
                                   const OrvixcamModelInfo* info, Implcfg* settings,
                                   ModelPipeline& pipeline)
    : BridgeDevice(model, identifier, info, settings, pipeline),
      windowWidth_(static_cast<uint16_t>(info ? info->res[0].width : 0)),
      windowHeight_(static_cast<uint16_t>(info ? info->res[0].height : 0)) {}

uint16_t ByteSensorDevice::ReadIdentity() {
    // Each read answers the 8-bit register in the high byte.
    uint16_t high = 0, low = 0;
    // Answers of 0x05xx and 0x77xx combine to 0x0577. If either read fails the result is 0, which
    // matches no expected identity, so the wait goes on.
    if (ReadReg(kByteIdentityHigh, &high) < 0 || ReadReg(kByteIdentityLow, &low) < 0) return 0;
    return static_cast<uint16_t>((high & 0xFF00) | (low >> 8));
}

HRESULT ByteSensorDevice::SetExpoTimeInternal(uint32_t us) {
    const uint32_t L = lineLength_;
    const uint64_t h = windowHeight_;
    uint64_t rows = kMinRows;
    if (L != 0 && Spec().roundedRows) {
        const uint64_t e = (uint64_t{us} * kRoundedRowClock + L / 2) / L;
        if (e <= 0xFFFFFFFFu) rows = e;
    } else if (L != 0) {
        const double clock = IsUsb2() ? kRowClockUsb2 : kRowClockUsb3;
        rows = static_cast<uint64_t>(std::trunc(clock * us / L));
    }
    uint64_t lines = std::max(rows, kMinRows);
    uint64_t frame = h + 60;
    // The frame must outlast the exposure by at least 22 lines. Both formulas meet at lines = h +
    // 38, where each gives h + 60, so the frame length does not jump there.
    if (lines >= h + 38) frame = lines + 22;
    // Long exposures: the frame length register holds 16 bits, the sensor
    // counts in units of 2^n rows.
    uint16_t shift = 0;
    // Lines and frame are halved together, which keeps their ratio. For example 200000 lines in a
    // frame of 200022 become 50000 in 50005 with shift 2, and the sensor multiplies by 4 again.
    while (frame > kMaxFrameLength) {
        frame /= 2;
        lines /= 2;
        ++shift;
    }
    const auto c = static_cast<uint32_t>(lines), f = static_cast<uint32_t>(frame);
    // The list holds register and value pairs, with each 16-bit number split because these
    // registers take 8 bits. The hold is set first and released last, so that lines, frame length
    // and shift change together.
    const uint16_t list[] = {kGroupHold, 1,       0x0202,     High(c), 0x0203, Low(c),
                             0x0340,     High(f), 0x0341,     Low(f),  0x3100, shift,
                             0x3210,     shift,   kGroupHold, 0};
    return WriteSensorList(list);
}

// The gain is 1024 / (1024 - code), solved here for the code: 100 percent gives 0, 200 gives 512
// and 400 gives 768. Zero is caught before the division, and values below 100 are raised to code
// 0. Even percent 65535 gives only 1022, so the code fits its 10 bits.
HRESULT ByteSensorDevice::SetExpoAGainInternal(uint16_t percent) {
    const int32_t v =
        percent ? static_cast<int32_t>(std::floor((1.0 - 100.0 / percent) * 1024)) : 0;
    const auto code = static_cast<uint32_t>(std::max(v, 0));
    const uint16_t list[] = {
        kGroupHold, 1,         0x0204,     static_cast<uint16_t>((code >> 8) & 3),
        0x0205,     Low(code), kGroupHold, 0};
    return WriteSensorList(list);
}

// The line length comes from the rule for this resolution and speed. With perColumn 9, offset 1440
// and a window 1280 wide it is 12960, unless the minimum is larger. The upper bound is what the
// register pair can hold. An exposure set earlier was counted in the old line length, so its time
// changes with this call.
HRESULT ByteSensorDevice::SetSpeedInternal(uint16_t level) {
    const LineLengthTable& table = *(IsUsb2() ? Spec().lineLengthUsb2 : Spec().lineLengthUsb3);
    const uint8_t row = RowOf(Resolution());
    const LineLengthRule rule = table[row][StepOf(level)];
    uint32_t L = uint32_t{rule.perColumn} * windowWidth_ + rule.offset;
    L = std::max<uint32_t>(L, row == 0 ? kMinLineLengthFull : kMinLineLength);
    const auto length = static_cast<uint16_t>(std::min<uint32_t>(L, 0xFFFF));
    lineLength_ = length;
    const uint16_t list[] = {kGroupHold, 1,           0x0342,     High(length),
                             0x0343,     Low(length), kGroupHold, 0};
    return WriteSensorList(list);
}

// Picture coordinates are scaled by k (1, 2 or 4) to sensor coordinates and moved by the model's
// start position. At resolution 1 with x = 16, width 640 and start column 192, the window starts
// at 2 x 16 + 192 = 224, is read out 648 wide and ends at 224 + 1296 - 1 = 1519, the end being
// inclusive. The saved width must be in place before the speed call below.
HRESULT ByteSensorDevice::WriteWindow(const Picture& p) {
    windowWidth_ = p.width;
    windowHeight_ = p.height;
    const uint8_t row = RowOf(Resolution());
    const uint32_t k = 1u << row;
    const uint32_t ow = p.width + kByteMargin, oh = p.height + kByteMargin;
    const uint32_t xs = k * static_cast<uint32_t>(p.x) + Spec().startX[row];
    const uint32_t ys = k * static_cast<uint32_t>(p.y) + Spec().startY[row];
    const uint32_t xe = xs + k * ow - 1, ye = ys + k * oh - 1;
    // clang-format off
    const uint16_t sensor[] = {
        0x0344, High(xs), 0x0345, Low(xs), 0x0346, High(ys), 0x0347, Low(ys),
        0x0348, High(xe), 0x0349, Low(xe), 0x034A, High(ye), 0x034B, Low(ye),
        0x034C, High(ow), 0x034D, Low(ow), 0x034E, High(oh), 0x034F, Low(oh),
        0x0401, 0, 0x0404, 0, 0x0405, 0x10, 0x0408, 0, 0x0409, 0, 0x040A, 0, 0x040B, 0,
        0x040C, High(ow), 0x040D, Low(ow), 0x040E, High(oh), 0x040F, Low(oh),
    };
    // The bridge drops 4 pixels at each edge and passes exactly the picture size. Its size
    // registers take the low byte first, while the sensor list above has the high byte first.
    const uint16_t bridgeWindow[] = {
        0x27E5, 0xE9, 0x27E6, 0x0B, 0x2710, 0x73,
        0x2720, kByteCrop, 0x2721, 0, 0x2722, kByteCrop, 0x2723, 0,
        0x2724, Low(p.width), 0x2725, High(p.width), 0x2726, Low(p.height), 0x2727, High(p.height),
    };
    // clang-format on
    HRESULT hr = WriteSensorList(sensor);
    if (hr < 0) return hr;
    if ((hr = WriteBridgeList(bridgeWindow)) < 0) return hr;
    // The line length follows the window width.
    hr = Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return hr < 0 ? hr : S_OK;
}

// The general tables go first, so that the readout factors and the window written after them have
// the last word. With a stopping Steps a failure leaves before the stream is switched on; in a
// region write the steps run to the end.
void ByteSensorDevice::ProgramSensor(const Picture& picture, bool reapplyGain, Steps& steps) {
    const bridge::ByteSensorReadout& r = bridge::kReadoutByteSensor[RowOf(Resolution())];
    // clang-format off
    const uint16_t readout[] = {0x0900, r.binning, 0x0901, r.factor, 0x0902, 0, 0x3250, 0,
                                0x3F42, 0, 0x3F43, 0, 0x0381, 1, 0x0383, 1, 0x0385, 1,
                                0x0387, r.rowSkip};
    // clang-format on
    if (!steps.Run(WriteSensorList(bridge::kClockTableByteSensor))) return;
    if (!steps.Run(WriteSensorList(bridge::kSensorTableByteSensor))) return;
    if (!steps.Run(WriteSensorList(bridge::kModeTableByteSensor))) return;
    if (!steps.Run(WriteSensorList(readout))) return;
    if (!steps.Run(WriteWindow(picture))) return;
    if (reapplyGain && !steps.Run(Pipeline().CallExpoProcGain())) return;
    steps.Run(WriteReg(kByteStreamReg, 1));
}

// The offset stays in pixels of the current resolution; WriteWindow does the scaling to sensor
// columns and rows.
BridgeDevice::Picture ByteSensorDevice::RegionPicture(const DeviceRect& rect) const {
    if (rect.IsZero()) return FullPicture();
    return {static_cast<uint16_t>(rect.Width()), static_cast<uint16_t>(rect.Height()), rect.left,
            rect.top};
}

// ============================ Second kind =================================

WordSensorDevice::WordSensorDevice(modelids::Model model, const char* identifier,
                                   const OrvixcamModelInfo* info, Implcfg* settings,
                                   ModelPipeline& pipeline)
    : BridgeDevice(model, identifier, info, settings, pipeline) {}

uint16_t WordSensorDevice::ReadIdentity() {
    uint16_t identity = 0;
    return ReadReg(kWordIdentityReg, &identity) < 0 ? 0 : identity;
}

// Counts the exposure in rows of the current line length, so a speed must have been set before;
// without one the call fails instead of dividing by 0.
HRESULT WordSensorDevice::SetExpoTimeInternal(uint32_t us) {
    const uint32_t current = lineLength_;
    if (current == 0) return E_UNEXPECTED;
    uint64_t rows = static_cast<uint64_t>(std::floor(us * kPixelClock / current));
    uint32_t L = current;
    // Long exposures stretch the row period: the row count holds 16 bits.
    while (rows > 0xFFFF && L * 2 <= 0xFFFF) {
        // Halving the rows while doubling the length keeps the time: 100000 rows of length 4000
        // become 50000 of 8000.
        rows /= 2;
        L *= 2;
    }
    // Reached with more than 16 bits only when the length cannot double again; the exposure then
    // ends up shorter than asked.
    rows = std::min<uint64_t>(rows, 0xFFFF);
    if (L != current) {
        // Later short exposures keep the longer row period until the next
        // speed change.
        lineLength_ = Word(L);
        const HRESULT hr = WriteReg(0x300C, Word(L));
        if (hr < 0) return hr;
    }
    return WriteReg(0x3012, Word(static_cast<uint32_t>(rows)));
}

// Needs at least 100 percent. Up to 200 the code rises in small steps from 0x2000, so 150 gives
// 0x2008. Above 200 the gain counts in 1/32 steps from bit 7 up, so 310 gives 99 << 7 plus 16,
// which is 0x3190. Both formulas meet at 0x2010 for 200 percent.
HRESULT WordSensorDevice::SetExpoAGainInternal(uint16_t percent) {
    const float x = percent * 0.01f;
    uint32_t code;
    if (percent > kGainDouble)
        code = (static_cast<uint32_t>(std::floor(x * 32)) << 7) + 16;
    else if (percent == kGainDouble)
        code = 0x2010;
    else
        code = 0x2000 + static_cast<uint32_t>(std::floor((x - 1.0f) * 16.666666));
    return WriteReg(0x305E, Word(code));
}

HRESULT WordSensorDevice::SetSpeedInternal(uint16_t level) {
    const uint32_t factor = (IsUsb2() ? kSpeedFactorUsb2 : kSpeedFactorUsb3)[StepOf(level)];
    // In 32 bits: a 16-bit product overflows for every factor above 11.
    const uint16_t length = Word(factor * baseLineLength_ / 10);
    // This also ends a row period that a long exposure had stretched. With base 3000 on USB 2,
    // level 0 gives 13200 and level 2 gives 6600.
    lineLength_ = length;
    return WriteReg(0x300C, length);
}

// Writes nothing to the sensor. WriteWindow asks the pipeline for the skip mode, so a change takes
// effect with the next window, for which the pending region is marked.
void WordSensorDevice::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    SetPendingRegion(true);
}

// Positions scale by 1, 2 or 4 with the resolution, and `m` counts columns from the right edge. At
// resolution 0 with m = 0 and width 1280, columns 4 to 1291 are read, 1288 in all, and the bridge
// crops 4 at each side. The lower resolutions put out 4 pixels more than the picture and crop 2 at
// each side. Skip mode changes the read mode only there.
HRESULT WordSensorDevice::WriteWindow(const Picture& p) {
    const uint32_t w = p.width, h = p.height;
    const auto m = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
    const bool usb2 = IsUsb2(), skip = Pipeline().SkipMode();
    WordWindow win{};
    switch (RowOf(Resolution())) {
        case 0:
            win = {m + 4,      y + Spec().firstRowAtFullResolution,
                   w + m + 11, h + y + 11,
                   w + 8,      h + 8,
                   0x4041,     h + 148,
                   4,          w + 3288};
            break;
        case 1:
            win = {2 * m + 4,
                   2 * y + 4,
                   2 * m + 2 * w + 9,
                   2 * y + 2 * h + 9,
                   w + 4,
                   h + 4,
                   skip ? 0x40C3u : 0x48C3u,
                   h + 74,
                   2,
                   usb2 ? 3000u : 3700u};
            break;
        default:
            win = {4 * m + 4,
                   4 * y + 4,
                   4 * m + 4 * w + 13,
                   4 * y + 4 * h + 13,
                   w + 4,
                   h + 4,
                   skip ? 0x41C7u : 0x49C7u,
                   h + 44,
                   2,
                   usb2 ? 1636u : 3700u};
            break;
    }
    // Must be stored before the speed call below, because SetSpeedInternal multiplies this base by
    // the speed factor.
    baseLineLength_ = Word(win.base);
    // clang-format off
    const uint16_t sensor[] = {
        kGroupHold, 0x0100, 0x0344, Word(win.xs), 0x0348, Word(win.xe), 0x0346, Word(win.ys),
        0x034A, Word(win.ye), 0x034C, Word(win.outWidth), 0x034E, Word(win.outHeight),
        0x3040, Word(win.readMode), 0x300A, Word(win.frameLength), kGroupHold, 0,
    };
    const uint16_t bridgeWindow[] = {
        0x2710, 0x73, 0x2720, Word(win.crop), 0x2721, 0, 0x2722, Word(win.crop), 0x2723, 0,
        0x2724, Low(w), 0x2725, High(w), 0x2726, Low(h), 0x2727, High(h),
    };
    // clang-format on
    HRESULT hr = WriteSensorList(sensor);
    if (hr < 0) return hr;
    if ((hr = WriteBridgeList(bridgeWindow)) < 0) return hr;
    hr = Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return hr < 0 ? hr : S_OK;
}

void WordSensorDevice::ProgramSensor(const Picture& picture, bool reapplyGain, Steps& steps) {
    if (!steps.Run(WriteReg(kWordResetReg, 1))) return;
    // The reset gets time to finish before the tables are written.
    SleepMs(kWordResetPauseMs);
    if (!steps.Run(WriteSensorList(bridge::kClockTableWordSensor))) return;
    if (!steps.Run(WriteSensorList(bridge::kSensorTableWordSensor))) return;
    if (!steps.Run(WriteWindow(picture))) return;
    if (!steps.Run(WriteReg(kWordControlReg, kWordStreaming))) return;
    // Unlike the first kind, the gain is applied here after streaming has started.
    if (reapplyGain) steps.Run(Pipeline().CallExpoProcGain());
}

// Columns are mirrored: in a frame 1280 wide, a region from 96 to 736 starts 1280 - 736 = 544
// columns from the right edge. Rows keep their direction.
BridgeDevice::Picture WordSensorDevice::RegionPicture(const DeviceRect& rect) const {
    if (rect.IsZero()) return FullPicture();
    const auto W = static_cast<int32_t>(CurrentResolution().width);
    return {static_cast<uint16_t>(rect.Width()), static_cast<uint16_t>(rect.Height()),
            W - rect.right, rect.top};
}

}  // namespace vandrel
