/*
 * Drives two models through one set of register sequences, with a constant data record supplying
 * each model's windows, line lengths and transfer sizes. Speed levels change the PLL multiplier
 * here, while the line length depends on resolution, link and skip mode. Exposure combines both:
 * the level gives clocks per µs, and the stored line length turns clocks into rows. Line length
 * therefore has to be written before exposure is computed, and start, still capture and the
 * bin/skip switch keep that order.
 */
#include "models/familyA/model02_04.h"

#include <algorithm>

#include "base/clock.h"
#include "models/driver/gain_codes.h"
#include "usb/usb_protocol.h"

namespace vandrel {

namespace {
constexpr uint16_t P = kListPause;
}  // namespace

// Readout window of one resolution; the rows differ on USB 2 where given twice.
struct Model0204Window {
    uint16_t xEnd;
    uint16_t yEndUsb3, yEndUsb2;
    uint16_t width;
    uint16_t heightUsb3, heightUsb2;
    uint16_t modeBin, modeSkip;
    uint16_t frameLength;
};

struct Model0204LineLength {
    uint16_t usb3Bin, usb3Skip, usb2;
};

// Bulk transfer size by frame width, the first row whose width matches (0: any).
struct Model0204Transfer {
    int32_t width;
    uint32_t bytes;
};

// Index 0 is the full resolution in each array. A row past the resolutions count may stay empty,
// since the window and line length lookups clamp to resolutions - 1.
struct Model0204Data {
    modelids::Model model;
    uint8_t resolutions;
    Model0204Window windows[3];
    Model0204LineLength lineLengths[3];
    Model0204Transfer transfers[3];
    // Rows the USB 2 window adds to frames of the second resolution's width,
    // and to all other frames.
    int32_t usb2ExtraRowsSecond, usb2ExtraRowsOther;
    // When false, SetSpeedInternal reports S_OK whatever the register writes returned.
    bool speedReturnsLastWrite;
};

namespace {

// clang-format off
constexpr uint16_t kPll[] = {0x0100, 0x0000, 0x0104, 0x0100, 0x0300, 4, 0x0302, 1, 0x0308, 8,
                             0x030A, 1, 0x0304, 4, 0x0306, 0x40, 0x0104, 0x0000};
constexpr uint16_t kInit[] = {0x316C, 0x0429, 0x3174, 0x8000, 0x3E40, 0xDC05, 0x3E42, 0x6E22,
                              0x3E44, 0xDC22, 0x3E46, 0xFF00, 0x3ED4, 0xF998, 0x3ED6, 0x9789,
                              0x3EDE, 0xE424, 0x3EE0, 0xA43F, 0x3EE2, 0xA4B7, 0x3EEC, 0x1C21,
                              0x31AE, 0x0301, 0x301A, 0x0010, 0x3064, 0x0805, 0x301E, 0x00A8};

constexpr Model0204Data kModel02 = {
    modelids::kModel02, 3,
    {{3655, 2753, 2753, 3584, 2746, 2746, 0x241, 0x241, 3000},
     {3653, 2749, 2749, 1792, 1372, 1372, 0x6C3, 0x2C3, 1600},
     {3649, 2721, 2721, 896, 680, 680, 0x7C7, 0x3C7, 1000}},
    {{3720, 3720, 8000}, {3400, 2040, 4200}, {1700, 1200, 2100}},
    {{1792, 57344}, {896, 28672}, {0, 114688}},
    0, 0, false};

// The extra rows at the end match the USB 2 heights above: 1276 - 1272 = 4 for the second
// resolution and 2550 - 2548 = 2 for the first. Change them together, or the frame size no longer
// fits the window.
constexpr Model0204Data kModel04 = {
    modelids::kModel04, 2,
    {{3399, 2555, 2557, 3328, 2548, 2550, 0x241, 0x241, 2800},
     {3397, 2549, 2557, 1664, 1272, 1276, 0x6C3, 0x2C3, 1500},
     {}},
    {{3470, 3470, 7800}, {3400, 2040, 4000}, {}},
    {{1664, 106496}, {0, 212992}, {0, 212992}},
    4, 2, true};
// clang-format on

// Pixel clocks per µs by speed level; the PLL multiplier 0x0306 by level.
constexpr uint32_t kExposureFactor[4] = {50, 60, 70, 80};
// Stays in step with kExposureFactor, each factor being 1.25 times its multiplier (50 for 40, 80
// for 64). Changing one table alone would shift exposure times. The multiplier in kPll, 0x40, is
// that of level 3.
constexpr uint16_t kPllMultiplier[4] = {40, 48, 56, 64};
constexpr uint32_t kRowOffset = 1010;

}  // namespace

// Only a reference to the data is kept, so the record must outlive the device; the two used here
// are namespace constants.
Model0204Device::Model0204Device(const Model0204Data& data, const char* identifier,
                                 const OrvixcamModelInfo* info, Implcfg* settings,
                                 ModelPipeline& pipeline)
    : FamilyADevice(data.model, identifier, info, settings, pipeline), data_(data) {}

CModel02::CModel02(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : Model0204Device(kModel02, identifier, info, settings, pipeline) {}

CModel04::CModel04(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : Model0204Device(kModel04, identifier, info, settings, pipeline) {}

// With 150000 µs, level 0 and line length 3720, 7500000 clocks less 1010 give 2015 rows. With
// 2000000 µs, level 3 and line length 1200 the count is 133332, which StretchRows turns into 33333
// rows of 4800. The 32-bit product has room for kFamilyAMaxExposureUs, at most 160000000 clocks.
// Clocks at or below the offset give zero rows.
HRESULT Model0204Device::SetExposure(uint32_t us, uint16_t speed) {
    const uint32_t clocks = us * kExposureFactor[std::min<uint16_t>(speed, 3)];
    const uint32_t rows = clocks > kRowOffset ? (clocks - kRowOffset) / lineLength_ : 0;
    const StretchedRows s = StretchRows(rows, lineLength_);
    if (s.lineLength != sensorLineLength_) {
        const HRESULT hr = WriteReg(0x300C, static_cast<uint16_t>(s.lineLength));
        if (hr < 0) return hr;
        sensorLineLength_ = s.lineLength;
    }
    return WriteReg(0x3012, static_cast<uint16_t>(s.rows));
}

HRESULT Model0204Device::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT Model0204Device::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t a = percent;
    return WriteList({0x0104, 0x0100, 0x3056, DoublingGainCode(a), 0x3058,
                      DoublingGainCode(a * 115 / 100), 0x305A, DoublingGainCode(a * 158 / 100),
                      0x305C, DoublingGainCode(a), 0x0104, 0});
}

// The multiplier is changed only while 0x0100 is 0, with a pause on either side of the restart.
// Levels above 3 keep the current multiplier and only restart. Exposure must be set again
// afterwards, because the same time now takes a different number of clocks.
HRESULT Model0204Device::SetSpeedInternal(uint16_t level) {
    HRESULT hr =
        level <= 3
            ? WriteList({0x0100, 0, 0x0306, kPllMultiplier[level], P, 20, 0x0100, 0x0100, P, 30})
            : WriteList({0x0100, 0, P, 20, 0x0100, 0x0100, P, 30});
    return data_.speedReturnsLastWrite ? hr : S_OK;
}

// The transfer row with width 0 ends the search as the catch-all, so it must come after the exact
// widths. For Model04 on USB 2, 1664 x 1272 is read as 1276 rows, or 2123264 bytes, plus one when
// the camera adds its trailer.
FrameReadShape Model0204Device::FrameReadOf(int32_t width, int32_t height,
                                            const DeviceRect*) const {
    uint32_t transfer = 0;
    for (const Model0204Transfer& t : data_.transfers) {
        if (t.width == 0 || t.width == width) {
            transfer = t.bytes;
            break;
        }
    }
    int32_t rows = height;
    if (IsUsb2())
        rows +=
            width == data_.windows[1].width ? data_.usb2ExtraRowsSecond : data_.usb2ExtraRowsOther;
    const uint32_t frame = static_cast<uint32_t>(width * rows) + (FrameTrailer() ? 1 : 0);
    return {transfer, frame};
}

HRESULT Model0204Device::WriteWindow() {
    const Model0204Window& w =
        data_.windows[std::min<uint8_t>(Resolution(), data_.resolutions - 1)];
    const bool usb2 = IsUsb2();
    const uint16_t mode = Pipeline().SkipMode() ? w.modeSkip : w.modeBin;
    return WriteList({0x0104, 0x0100,
                      0x0344, 72,
                      0x0348, w.xEnd,
                      0x0346, 8,
                      0x034A, usb2 ? w.yEndUsb2 : w.yEndUsb3,
                      0x0400, 0,
                      0x0404, 16,
                      0x034C, w.width,
                      0x034E, usb2 ? w.heightUsb2 : w.heightUsb3,
                      0x3040, mode,
                      0x300A, w.frameLength,
                      0x3170, 0x71,
                      0x0104, 0});
}

// lineLength_ changes even if the write fails, while sensorLineLength_ keeps what the sensor last
// accepted. The next SetExposure then sees the difference and writes 0x300C again.
HRESULT Model0204Device::WriteLineLength() {
    const Model0204LineLength& l =
        data_.lineLengths[std::min<uint8_t>(Resolution(), data_.resolutions - 1)];
    const uint16_t L = IsUsb2() ? l.usb2 : Pipeline().SkipMode() ? l.usb3Skip : l.usb3Bin;
    lineLength_ = L;
    const HRESULT hr = WriteReg(0x300C, L);
    if (hr >= 0) sensorLineLength_ = L;
    return hr;
}

HRESULT Model0204Device::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr = WriteReg(0x0103, 0x0100);
    if (hr < 0) return hr;
    SleepMs(30);
    if ((hr = WriteList(kPll)) < 0) return hr;
    if ((hr = WriteList(kInit)) < 0) return hr;
    if ((hr = WriteWindow()) < 0) return hr;
    if ((hr = WriteLineLength()) < 0) return hr;
    if ((hr = WriteReg(0x301A, 0x50DC)) < 0) return hr;
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    // FrameReadOf counts the trailer byte only from here on, so a frame size asked for before the
    // first start lacks it.
    UpdateFrameTrailer();
    return S_OK;
}

HRESULT Model0204Device::StopCamera() {
    bLegacyInit(usbproto::kLegacyStop);
    SleepMs(10);
    const HRESULT hr = WriteReg(0x0103, 0x0100);
    SleepMs(30);
    SleepMs(20);
    return hr;
}

HRESULT Model0204Device::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    // Must follow the new resolution index and precede SetExposure, which divides by the line
    // length stored here.
    WriteLineLength();
    if (on) {
        SetSpeedInternal(0);
        // Level 0 is passed explicitly because the pipeline still holds the normal speed level,
        // which the off branch puts back.
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteWindow();
    SleepMs(30);
    return WriteReg(0x301A, 0x10DE);
}

// On USB 3 the line length can depend on skipping: Model02 at its second resolution goes from 3400
// to 2040. The exposure call therefore comes after WriteLineLength. The PLL does not depend on the
// mode, so speed is left alone.
void Model0204Device::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    WriteReg(0x0100, 0);
    WriteReg(0x0104, 0x0100);
    WriteWindow();
    WriteLineLength();
    WriteReg(0x0104, 0);
    WriteReg(0x0100, 0x0100);
    Pipeline().CallExpoProcTime();
}

}  // namespace vandrel
