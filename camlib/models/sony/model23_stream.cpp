// Model23's stream: the window with its frame-memory and packet layout,
// region alignment, the readout mode set-up, trigger switching and the
// start, stop and still hooks.
#include <algorithm>

#include "base/clock.h"
#include "models/driver/region_steps.h"
#include "models/sony/model23.h"
#include "models/sony/sony_registers.h"
#include "models/sony/sony_tables.h"

namespace vandrel {
namespace {

using sony::SonyList;

// The unqualified names below are Model23's own addresses, and the same names under sony:: can
// hold others. Mixing them up writes the wrong register: sony::kRegStream is 0x0A00, which here is
// the window's first column. kRegDeepPixels is still taken from the shared map.
constexpr uint16_t kRegStream = 0x0100;
constexpr uint16_t kRegReadoutMode = 0x0400;
constexpr uint16_t kRegWindowWidth = 0x0800;  // in units of 4 pixels
constexpr uint16_t kRegWindowHeight = 0x0900;
constexpr uint16_t kRegWindowX = 0x0A00;  // in units of 4 pixels
constexpr uint16_t kRegWindowY = 0x0B00;
constexpr uint16_t kRegDdrLatch = 0xB200;
constexpr uint16_t kRegDdrFrames = 0xB600;
constexpr uint16_t kRegDdrFrameBytes = 0xB800;
constexpr uint16_t kRegDdrFrameBytesHigh = 0xBA00;
constexpr uint16_t kRegDdrSpanLow = 0xBC00;
constexpr uint16_t kRegDdrSpanHigh = 0xBE00;
constexpr uint16_t kRegPacketLayout = 0x5A00;
constexpr uint16_t kRegPackets = 0x5C00;
constexpr uint16_t kRegSyncMark = 0xEC29;
constexpr uint16_t kRegTriggerExtra = 0xEC50;
constexpr uint16_t kRegSoftwarePulse = 0xEC0A;
constexpr uint16_t kRegStampsOn = 0xEE00;
// The camera image processor's colour-filter order code for this sensor.
constexpr uint8_t kIspBayerOrder = 4;
// Frame-memory bytes a frame takes beyond its pixels.
constexpr uint32_t kFrameMemoryExtra = 4096;

// The window's origin in the FPGA's counting, by resolution (index 2 and
// above alike): first column (x + xOffset) / 4, first row y + yOffset.
struct WindowOrigin {
    uint32_t xOffset;
    uint32_t yOffset;
};
// The column offsets are multiples of 4, so an x in steps of 16 loses nothing in the shift: at
// resolution 0, x = 16 gives (16 + 92) / 4 = 27 and y = 4 gives row 44.
constexpr WindowOrigin kOrigins[3] = {{92, 40}, {48, 14}, {32, 14}};

// Indexed by the same 0 to 2 that ModeSetUp writes to kRegReadoutMode, so the order must follow
// the resolution index.
constexpr sony::Readout kReadouts[3] = {sony::Readout::kFull, sony::Readout::kBin2,
                                        sony::Readout::kBin3};

}  // namespace

// ---- Window and frame memory ----

HRESULT CModel23::WriteFrameMemoryLayout(uint32_t width, uint32_t height) {
    const auto w = static_cast<uint16_t>(width);
    const auto h = static_cast<uint16_t>(height);
    const bool deep = DeepPixels();
    // At 8 bits, 5440 x 3648 takes 19845120 + 4096 = 19849216 bytes, 0x012EE000, sent as 0xE000
    // and 0x012E. With a width in steps of 16 and a height in steps of 4 the total is a multiple
    // of 8, so the 0xFFF8 mask drops nothing.
    const uint32_t bytes = uint32_t{w} * h * (deep ? 2 : 1) + kFrameMemoryExtra;
    // One less than the number of whole frames that fit. A non-zero RealTimeByte() sends depth 0
    // to the FPGA, but ddrDepth_ and the span keep the computed depth.
    ddrDepth_ = static_cast<uint16_t>(model23::kFrameMemoryBytes / bytes - 1);
    const uint32_t span = uint32_t{ddrDepth_} * bytes;
    SonyList memory;
    memory.Write(kRegDdrFrames, RealTimeByte() ? 0 : ddrDepth_)
        .Write(kRegDdrFrameBytes, static_cast<uint16_t>(bytes & 0xFFF8))
        .Write(kRegDdrFrameBytesHigh, static_cast<uint16_t>(bytes >> 16))
        .Write(kRegDdrSpanLow, static_cast<uint16_t>(span & 0xFFFF))
        .Write(kRegDdrSpanHigh, static_cast<uint16_t>(span >> 16));
    HRESULT hr = WriteBulk(memory);
    if (hr < 0) return hr;

    // Lines in 1024-byte USB packets: the whole packets of a line in the low
    // byte, the last packet's 16-byte units in the high byte.
    uint16_t layout;
    uint32_t perLine;
    // A packet holds 512 deep pixels. A width of 5440 fills 10 packets and leaves 320 pixels, 40
    // units of 16 bytes: layout 0x280A, 11 packets a line.
    if (deep) {
        const uint32_t f = (w >> 9) & 0x7F;
        layout = static_cast<uint16_t>((((w >> 3) & 0x3F) << 8) | f);
        perLine = f + ((w & 0x1FF) > 7 ? 1 : 0);
    } else {
        // At 8 bits a packet holds 1024 pixels: 5440 fills 5 and leaves 20 units, so the layout is
        // 0x1405 with 6 packets a line, 21888 for 3648 lines. A remainder below one unit adds no
        // packet.
        const uint32_t f = (w >> 10) & 0x3F;
        layout = static_cast<uint16_t>((((w >> 4) & 0x3F) << 8) | f);
        perLine = f + ((w & 0x3FF) > 15 ? 1 : 0);
    }
    if ((hr = WriteCtrlReg(kRegPacketLayout, layout)) < 0) return hr;
    return WriteCtrlReg(kRegPackets, static_cast<uint16_t>(uint32_t{h} * perLine));
}

// SetRoiInternal and ModeSetUp both come through here, so that window, frame-memory sizes and
// packet counts change together. x and y count from the picture's corner; the sensor's offsets are
// added here. The stored size changes before the writes, so it holds the new values even if one
// fails.
HRESULT CModel23::WriteWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    windowWidth_ = width & 0xFFFF;
    windowHeight_ = height & 0xFFFF;
    const WindowOrigin& o = kOrigins[std::min<uint8_t>(Resolution(), 2)];
    SonyList window;
    window.Write(kRegWindowWidth, static_cast<uint16_t>(width >> 2))
        .Write(kRegWindowHeight, static_cast<uint16_t>(height))
        .Write(kRegWindowX, static_cast<uint16_t>((x + o.xOffset) >> 2))
        .Write(kRegWindowY, static_cast<uint16_t>(y + o.yOffset));
    HRESULT hr = WriteBulk(window);
    if (hr < 0) return hr;
    if ((hr = WriteFrameMemoryLayout(width, height)) < 0) return hr;
    return DdrFlush();
}

// Rounds outward, so the result still covers the request: columns 100 to 1000 become 96 to 1008,
// rows 50 to 801 become 48 to 804. A zero rectangle means the full frame, as in SetRoiInternal.
DeviceRect CModel23::AlignRoi(const DeviceRect& rect) const {
    const OrvixcamResolution full = CurrentResolution();
    const auto width = static_cast<int32_t>(full.width);
    const auto height = static_cast<int32_t>(full.height);
    if (rect.IsZero()) return {0, 0, width, height};
    const DeviceRect r{DownToStep(rect.left, 16), DownToStep(rect.top, 4), UpToStep(rect.right, 16),
                       UpToStep(rect.bottom, 4)};
    return GrowToAtLeast(r, model23::kMinRegionWidth, model23::kMinRegionHeight, width, height);
}

// Writes the rectangle as given, so it must already be aligned: WriteWindow drops the low two bits
// of the width and the column.
HRESULT CModel23::SetRoiInternal(const DeviceRect& rect) {
    HRESULT hr;
    if (rect.IsZero()) {
        const OrvixcamResolution full = CurrentResolution();
        hr = WriteWindow(static_cast<uint32_t>(full.width), static_cast<uint32_t>(full.height), 0,
                         0);
    } else {
        hr = WriteWindow(static_cast<uint32_t>(rect.Width()), static_cast<uint32_t>(rect.Height()),
                         static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top));
    }
    if (hr < 0) return hr;
    return SetBandwidth(Pipeline().Bandwidth(), 1);
}

// ---- Mode set-up, bit depth ----

HRESULT CModel23::ModeSetUp() {
    // StartCamera and StillCapture both use this set-up. It writes the window at full size, so a
    // region set earlier is replaced.
    const uint8_t res = Resolution();
    const uint8_t mode = res <= 2 ? res : 0;
    SonyList readout;
    // The depth flag changes nothing for this model's three modes; AppendReadoutMode heeds it for
    // kFullModel22 alone.
    sony::AppendReadoutMode(readout, kReadouts[mode], DeepPixels());
    readout.Write(kRegReadoutMode, mode);
    HRESULT hr = WriteBulk(readout);
    if (hr < 0) return hr;
    const OrvixcamResolution full = CurrentResolution();
    hr = WriteWindow(static_cast<uint32_t>(full.width), static_cast<uint32_t>(full.height), 0, 0);
    if (hr < 0) return hr;
    if ((hr = SetBandwidth(Pipeline().Bandwidth(), 0)) < 0) return hr;
    return Pipeline().CallExpoProcBoth();
}

// The argument is ignored and the depth comes from the pipeline, which must have switched before
// the call. The latch register stays at 1 around the flush and the depth change; no result is
// checked, so it returns to 0 even after a failed write.
void CModel23::SetBitDepthInternal(uint8_t) {
    WriteCtrlReg(kRegDdrLatch, 1);
    SleepMs(1);
    SendFlushReq();
    SleepMs(1);
    WriteCtrlReg(sony::kRegDeepPixels, DeepPixels() ? 1 : 0);
    SetBandwidth(Pipeline().Bandwidth(), 1);
    WriteCtrlReg(kRegDdrLatch, 0);
}

// ---- Trigger ----

HRESULT CModel23::SelectSoftwareTrigger() {
    // The unit keeps the source too: its software pulse follows it.
    SetTriggerSource(kSoftwareTriggerSource);
    return IoSetSourceReg(kSoftwareTriggerSource);
}

// Ignores its argument and acts on TriggerMode(). The switch happens between Pause(1) and
// Pause(0), with the flush last before resuming. Mode 1 also selects the software source; higher
// modes leave the source alone and set the sync mark.
void CModel23::ApplyTriggerMode(int32_t) {
    const uint8_t mode = TriggerMode();
    Pause(1);
    SleepMs(10);
    if (mode == 0) {
        SwitchTriggerMode(0);
        WriteCtrlReg(kRegSyncMark, 0);
        WriteCtrlReg(kRegTriggerExtra, 0);
        Pipeline().CallExpoProcBoth();
    } else if (mode == 1) {
        SwitchTriggerMode(1);
        SelectSoftwareTrigger();
    } else {
        SwitchTriggerMode(1);
        WriteCtrlReg(kRegSyncMark, SyncMark() ? 1 : 0);
    }
    DdrFlush();
    Pause(0);
    SleepMs(10);
}

HRESULT CModel23::TriggerInternal(uint16_t n) {
    if (n == sony::kStreamContinuous) {
        const HRESULT hr = SwitchTriggerMode(0);
        return hr < 0 ? hr : S_OK;
    }
    HRESULT hr;
    // Zero cancels a pending trigger: trigger mode is left and entered again while paused, then
    // the frame memory is flushed before resuming.
    if (n == 0) {
        if ((hr = Pause(1)) < 0) return hr;
        SleepMs(10);
        if ((hr = SwitchTriggerMode(0)) < 0) return hr;
        SleepMs(1);
        if ((hr = SwitchTriggerMode(1)) < 0) return hr;
        SleepMs(1);
        if ((hr = DdrFlush()) < 0) return hr;
        if ((hr = Pause(0)) < 0) return hr;
        SleepMs(10);
        return S_OK;
    }
    if ((hr = IoSet18(n)) < 0) return hr;
    // An external source without the sync mark needs no pulse, since the count n is already set
    // and the signal comes from outside.
    if (TriggerSource() != kSoftwareTriggerSource && !SyncMark()) return S_OK;
    SonyList pulse;
    // Going 0, 1, 0 gives one clean rising edge whatever the register held before, and leaves it
    // low for the next call.
    pulse.Write(kRegSoftwarePulse, 0).Write(kRegSoftwarePulse, 1).Write(kRegSoftwarePulse, 0);
    hr = WriteBulk(pulse);
    return hr < 0 ? hr : S_OK;
}

// ---- Camera-object hooks ----

HRESULT CModel23::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    SonyList init;
    // The stream stop precedes the sensor writes, and leaving standby ends the list, so the sensor
    // is programmed before its master start.
    init.Write(kRegReadoutMode, 3).Write(kRegStream, sony::kStreamStop);
    init.Append(sony::kSensorInitList);
    init.Sensor(sony::kSensorSetUpDone, 0x00).Write(sony::kRegDeepPixels, DeepPixels() ? 1 : 0);
    for (uint8_t reg : {0x08, 0x0D, 0x0E, 0x0F, 0x10, 0x11}) init.Sensor(reg, 0x00);
    init.Sensor(0x1A, 0x01).Sensor(0x45, 0x01);
    for (uint8_t reg : {0x6F, 0x70, 0x71, 0x72}) init.Sensor(reg, 0x00);
    sony::AppendLeaveStandby(init, 5, 25);
    HRESULT hr = WriteBulk(init);
    if (hr < 0) return hr;
    ModeSetUp();
    if ((hr = WriteCtrlReg(kRegStream, sony::kStreamContinuous)) < 0) return hr;
    if ((hr = IspSetup(kIspBayerOrder)) < 0) return hr;
    if ((hr = WriteCtrlReg(kRegStampsOn, 1)) < 0) return hr;
    // The start has just written the continuous stream value, so a trigger mode chosen earlier has
    // to be applied again, with its source.
    if (TriggerMode()) {
        SwitchTriggerMode(1);
        IoSetSourceReg(TriggerSource());
        SleepMs(5);
        DdrFlush();
    }
    return S_OK;
}

HRESULT CModel23::StopCamera() {
    const HRESULT hr = WriteCtrlReg(kRegStream, sony::kStreamStop);
    SleepMs(10);
    return hr;
}

// Changes resolution with the stream stopped and the sensor in standby. Mode, exposure and gain
// are set before the final list wakes the sensor; its default pauses put the stream start at least
// 40 ms after the standby release.
HRESULT CModel23::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    WriteCtrlReg(kRegStream, sony::kStreamStop);
    WriteCtrlReg(sony::kSensorPage0, sony::SensorValue(sony::kSensorStandby, sony::kStandbyEnter));
    ModeSetUp();
    Pipeline().CallExpoProcGain();
    SonyList run;
    sony::AppendLeaveStandby(run);
    run.Write(kRegStream, sony::kStreamContinuous);
    return WriteList(run);
}

}  // namespace vandrel
