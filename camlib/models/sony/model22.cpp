// Model22's construction, open, frame read, exposure, gain, speed, cooler,
// temperature and frame memory.
#include "models/sony/model22.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "models/driver/frame_bytes.h"
#include "models/sony/sony_registers.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

using sony::SonyList;

constexpr uint16_t kRegTemperature = 0x6000;
constexpr uint16_t kRegTecTarget = 0x2600;
constexpr uint16_t kRegDdrEnable = 0xE800;
constexpr uint16_t kRegDdrRealtime = 0xEA00;
constexpr uint16_t kRegCoolerSetUp[] = {0xB000, 0xD000};
constexpr uint16_t kRegCoolerLevel = 0xA000;
constexpr uint16_t kCoolerLevel = 48;
constexpr uint16_t kRegCoolerOff = 0xF000;
constexpr uint16_t kCoolerPauseMs = 20;

constexpr uint32_t kFullWidth = 5440;
// The index-0 line period's lower bounds, new and old image processor.
constexpr int32_t kMinFullPeriodNewIsp = 7200;
constexpr int32_t kMinFullPeriodOldIsp = 720;
constexpr int32_t kFullPeriodOffset = 32;

// Line periods by speed level (0..4, 4 and above alike) and resolution
// (0..3, 3 and above alike): with the new image processor and deep pixels,
// with the new one alone, with the old one. Index 0 holds the base that the
// window width scales.
struct PeriodCell {
    uint16_t newIspDeep, newIsp, oldIsp;
};
// clang-format off
constexpr PeriodCell kLinePeriods[5][4] = {
    {{43200, 21600, 6400}, {31500, 15600, 5300}, {12000, 6000, 1600}, {4800, 2400, 840}},
    {{28800, 14400, 4260}, {21000, 10400, 3530}, {8000, 4000, 1278}, {3200, 1600, 640}},
    {{21600, 10800, 3200}, {14000, 6900, 2650}, {6000, 3000, 1068}, {2400, 1200, 508}},
    {{14400, 7200, 2560}, {10500, 5200, 2120}, {4000, 2000, 852}, {1600, 800, 420}},
    {{2160, 2160, 2160}, {2160, 2160, 2160}, {2160, 2160, 2160}, {2160, 2160, 2160}},
};
// clang-format on

// Frame lengths at resolutions 1, 2 and 3 and above (resolution 0 follows the window).
constexpr uint32_t kFullFrameExtraLines = 80;
constexpr uint32_t kCropFrameLines = 2240;
constexpr uint32_t kBin2FrameLines = 3713;
constexpr uint32_t kBin3FrameLines = 3744;
constexpr sony::ExposureWindow kBin3Fixed{3736, 3744};
constexpr uint32_t kBin3FixedUpTo = 7;

// 0x80004005 for every failure of the temperature read.
constexpr float kAbsoluteZero = -273.0f;

}  // namespace

CModel22::CModel22(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : SonyDevice(modelids::kModel22, identifier, info, settings, pipeline) {}

HRESULT CModel22::OpenSequence() {
    const HRESULT hr =
        OpenAndWaitReady(sony::kRegIdentity, model22::kReadyIdentity, model22::kReadyExtraPauseMs);
    // Positive success codes are folded into S_OK, so the caller sees either a failure or 0.
    return hr < 0 ? hr : S_OK;
}

FrameReadShape CModel22::FrameReadOf(int32_t width, int32_t height, const DeviceRect* region,
                                     uint8_t pixelFormat) const {
    // Formats above 8 bits take two bytes a pixel: a deep 4096 x 2160 frame without a region is
    // 8847360 x 2 + 20 = 17694740 bytes.
    const uint32_t bytesPerPixel = PixelFormatBits(pixelFormat) > 8 ? 2 : 1;
    return {Constants().transferBytes,
            FrameBytesOf(width, height, region) * bytesPerPixel + model22::kFrameTrailerBytes};
}

FrameReadShape CModel22::FrameReadOf(int32_t width, int32_t height,
                                     const DeviceRect* region) const {
    return FrameReadOf(width, height, region, DeepPixels() ? kFormatRaw12 : kFormatRaw8);
}

int32_t CModel22::ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                                  const DeviceRect* region, const RunFlag* running) {
    // The record's own format sizes the read, so a buffer is filled at the depth it is labelled
    // with.
    const FrameReadShape shape = FrameReadOf(width, height, region, frame.pixelFormat);
    return ReadFrame(frame.data, running, shape.transferBytes, shape.frameBytes,
                     Pipeline().GetGrabTimeout());
}

sony::FrameTiming CModel22::TimingAt(uint8_t resolution) const {
    switch (resolution) {
        case 0:
            // Only this resolution has a frame length that follows the window: a height of 3648
            // gives 3728 lines. fullFrameHeight_ must therefore be up to date before an exposure
            // is computed.
            return {fullFrameHeight_ + kFullFrameExtraLines};
        case 1:
            return {kCropFrameLines};
        case 2:
            return {kBin2FrameLines};
        default:
            return {kBin3FrameLines, true, kBin3FixedUpTo, kBin3Fixed};
    }
}

HRESULT CModel22::SetExpoTimeInternal(uint32_t us) {
    const uint32_t lines = sony::Model22Lines(us, static_cast<uint32_t>(linePeriod_));
    return WriteExposureWindow(sony::ExposureWindowOf(lines, TimingAt(Resolution())));
}

HRESULT CModel22::SetExpoAGainInternal(uint16_t percent) {
    return WriteGain(percent);
}

int32_t CModel22::LinePeriodFor(uint16_t level) const {
    const uint8_t res = Resolution();
    const PeriodCell& cell = kLinePeriods[std::min<uint16_t>(level, 4)][std::min<uint8_t>(res, 3)];
    const bool newIsp = IsNewIsp();
    const int32_t base = !newIsp ? cell.oldIsp : DeepPixels() ? cell.newIspDeep : cell.newIsp;
    // Only resolution 0 scales with the window width; the others use the table value as it is.
    if (res != 0) return base;
    // At level 0 with the new processor and 8-bit pixels, width 2720 gives 21600 x 2720 / 5440 =
    // 10800, plus 32 is 10832. Width 1360 gives 5432, which the lower bound raises to 7200. At
    // level 4 the new processor gets 7200 even at full width, as 2160 + 32 is below the bound.
    const auto scaled = static_cast<int32_t>(std::trunc(base * window_.width / double{kFullWidth}));
    return std::max(scaled + kFullPeriodOffset,
                    newIsp ? kMinFullPeriodNewIsp : kMinFullPeriodOldIsp);
}

HRESULT CModel22::SetSpeedInternal(uint16_t level) {
    return WriteLinePeriod(LinePeriodFor(level));
}

void CModel22::SetBitDepthInternal(uint8_t above8Bits) {
    if (Resolution() == 0) {
        SonyList list;
        const bool deep = DeepPixels();
        list.Sensor(0x05, deep ? 0x03 : 0x01).Sensor(0x06, deep ? 0x30 : 0x20).Sensor(0x07, 0x50);
        WriteList(list);
    }
    WriteCtrlReg(sony::kRegDeepPixels, above8Bits);
    // The window itself doesn't change; writing it again also renews the packet layout and,
    // outside trigger mode, restarts the stream.
    WriteWindow(window_.width, window_.height, window_.x, window_.y);
}

void CModel22::ApplyTriggerMode(int32_t) {
    // The argument is ignored and the stored trigger mode decides: on stops the stream until
    // frames are asked for, off streams continuously. The flush comes after this switch, with a
    // pause on either side.
    TriggerInternal(TriggerMode() ? sony::kStreamStop : sony::kStreamContinuous);
    SleepMs(20);
    SendFlushReq();
    SleepMs(30);
}

HRESULT CModel22::bSetTec(uint16_t on) {
    // Power goes off first in both directions, so the set-up registers are never written with the
    // cooler running.
    HRESULT hr = SetCoolerPower(0);
    if (hr < 0) return hr;
    if (!on) {
        SleepMs(kCoolerPauseMs);
        return WriteCtrlReg(kRegCoolerOff, 0);
    }
    SonyList list;
    list.Pause(kCoolerPauseMs)
        .Write(kRegCoolerSetUp[0], 0)
        .Pause(kCoolerPauseMs)
        .Write(kRegCoolerSetUp[1], 0)
        .Pause(kCoolerPauseMs)
        .Write(kRegCoolerLevel, kCoolerLevel)
        .Pause(kCoolerPauseMs);
    // Power returns only after the whole set-up list, whose four pauses add up to 80 ms, has been
    // written. If the list fails, the cooler stays off.
    if ((hr = WriteList(list)) < 0) return hr;
    return SetCoolerPower(1);
}

HRESULT CModel22::bSetTecTarget(int32_t target) {
    SleepMs(kCoolerPauseMs);
    // A negative target goes out as its 16-bit two's complement, so -100 is sent as 0xFF9C.
    return WriteCtrlReg(kRegTecTarget, static_cast<uint16_t>(target));
}

HRESULT CModel22::bGetTemperature(int16_t* tenths) {
    if (!tenths) return E_POINTER;
    if (!CoolerPowered()) {
        // Without cooler power the converter must be woken before it answers.
        SonyList wake;
        wake.Write(kRegTemperature, 0).Pause(1).Write(kRegTemperature, 0).Pause(1);
        if (WriteList(wake) < 0) return E_FAIL;
    }
    uint16_t raw = 0;
    if (ReadCtrlReg(kRegTemperature, &raw) < 0) return E_FAIL;
    // Tenths of a degree, signed. A reading at or below absolute zero is no temperature.
    const float degrees = static_cast<int16_t>(raw) * 0.1f;
    // The register already counts tenths: raw 0xFF38 is -200, or -20.0 degrees, and is returned as
    // -200. Raw -2730 is rejected, while -2729 still passes. On failure *tenths is left untouched.
    if (degrees <= kAbsoluteZero) return E_FAIL;
    *tenths = static_cast<int16_t>(std::trunc(degrees * 10.0f));
    return S_OK;
}

HRESULT CModel22::DdrFlush() {
    // The frame memory is disabled before the flush and enabled again only once the flush request
    // has succeeded; the 30 ms pause gives the flush time before the memory comes back.
    HRESULT hr = WriteCtrlReg(kRegDdrEnable, 0);
    if (hr < 0) return hr;
    SleepMs(1);
    if ((hr = SendFlushReq()) < 0) return hr;
    SleepMs(30);
    if ((hr = WriteCtrlReg(kRegDdrEnable, 1)) < 0) return hr;
    SleepMs(1);
    return hr;
}

HRESULT CModel22::bSetDdrRealtime(uint8_t on) {
    return WriteCtrlReg(kRegDdrRealtime, on);
}

HRESULT CModel22::GetFpgaVersion(uint16_t* version) {
    return ReadCtrlReg(sony::kRegFpgaVersion, version);
}

}  // namespace vandrel
