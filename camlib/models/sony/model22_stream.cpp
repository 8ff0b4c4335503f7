// Model22's stream: the trigger sequences of the stream register, the
// readout window with its packet layout, region alignment, and the start,
// stop and still hooks.
#include <algorithm>

#include "base/clock.h"
#include "models/driver/region_steps.h"
#include "models/sony/model22.h"
#include "models/sony/sony_registers.h"
#include "models/sony/sony_tables.h"

namespace vandrel {
namespace {

using sony::SonyList;

// In this file only ArmLongExposure opens this gate. StopOrStream and the disarm list in
// TriggerInternal close it, so leaving an armed frame has to go through one of those two.
constexpr uint16_t kRegLongExposureGate = 0xB600;
constexpr uint16_t kRegArm = 0xE600;
constexpr uint16_t kRegDdrEnable = 0xE800;
constexpr uint16_t kRegPacketLayout = 0x5A00;
constexpr uint16_t kRegPacketsLow = 0x5C00;
constexpr uint16_t kRegPacketsHigh = 0x5E00;
// The sensor's vertical crop start and size (resolution 0).
constexpr uint8_t kSensorCropStartLow = 0x6F;
constexpr uint8_t kSensorCropStartHigh = 0x70;
constexpr uint8_t kSensorCropSizeLow = 0x71;
constexpr uint8_t kSensorCropSizeHigh = 0x72;
// The sensor's long-exposure standby during an armed frame.
constexpr uint8_t kStandbyLongExposure = 0x10;

constexpr int32_t kFullWidth = 5440;
constexpr int32_t kFullHeight = 3648;

// Where the window of each resolution starts in the FPGA's counting: columns
// in units of 4 pixels from `xOffset`, rows from `yOffset` (resolution 0
// fixes its row and crops in the sensor instead).
struct WindowOrigin {
    uint16_t xOffset;
    uint16_t yOffset;
};
// Indexed by resolution 0 to 3; WriteWindowRegisters returns before the lookup for a larger index.
// At resolution 0 a window at x = 800 starts at column unit 800 / 4 + 30 = 230.
constexpr WindowOrigin kOrigins[4] = {{30, 41}, {20, 17}, {17, 15}, {11, 15}};

// One flush pulse of the frame memory.
void AppendFlushPulse(SonyList& list) {
    // The pulse ends with the enable at 1, so the frame memory is left on for the stream that
    // follows.
    list.Pause(1).Write(kRegDdrEnable, 0).Pause(1).Write(kRegDdrEnable, 1).Pause(1);
}

}  // namespace

// The minimum exposure is only a starting value, so the answer is "short" unless the pipeline
// supplies a longer time. The comparison is strict: exactly 5,000,000 us still runs as a normal
// frame.
bool CModel22::LongExposure() {
    uint32_t exposure = Constants().minExposureUs;
    Pipeline().GetRealExpoTime(&exposure);
    return exposure > model22::kLongExposureUs;
}

// Stops the stream, flushes the frame memory while it is stopped, and only then writes n, which
// may be the stop value, the continuous value or a frame count. The armed flag is cleared here, so
// the long-exposure registers must already be back to normal when this runs.
HRESULT CModel22::RestartTail(uint16_t n) {
    HRESULT hr = WriteCtrlReg(sony::kRegStream, sony::kStreamStop);
    if (hr < 0) return hr;
    SleepMs(1);
    if ((hr = SendFlushReq()) < 0) return hr;
    SonyList pulse;
    AppendFlushPulse(pulse);
    if ((hr = WriteList(pulse)) < 0) return hr;
    hr = WriteCtrlReg(sony::kRegStream, n);
    longExposureArmed_ = 0;
    return hr;
}

// Takes the sensor and the gate out of long-exposure mode before touching the stream, whatever
// state they were in. TriggerInternal follows it with RestartTail for short exposures, but with a
// long exposure this is the whole sequence.
HRESULT CModel22::StopOrStream(uint16_t n) {
    SonyList list;
    list.Write(kRegLongExposureGate, 0)
        .Sensor(sony::kSensorLongExposure, 0x00)
        .Sensor(sony::kSensorStandby, sony::kStandbyRun)
        .Write(sony::kRegStream, sony::kStreamStop)
        .Pause(1);
    HRESULT hr = WriteList(list);
    if (hr < 0) return hr;
    if (n == sony::kStreamStop && (hr = SendFlushReq()) < 0) return hr;
    SonyList pulse;
    AppendFlushPulse(pulse);
    if ((hr = WriteList(pulse)) < 0) return hr;
    // Needed for long exposures, where no RestartTail follows to write the continuous value.
    if (n == sony::kStreamContinuous && (hr = WriteCtrlReg(sony::kRegStream, n)) < 0) return hr;
    longExposureArmed_ = 0;
    return hr;
}

// Runs in two lists because the flush request has to go out between them: the first cycles the
// stream and leaves it stopped, the second switches the sensor to long exposure, pulses the frame
// memory and starts one frame. The sensor's standby value is written last, after the stream has
// started.
HRESULT CModel22::ArmLongExposure() {
    SonyList first;
    first.Sensor(sony::kSensorLongExposure, 0x00)
        .Write(kRegArm, 0)
        .Write(sony::kRegStream, 0)
        .Write(sony::kRegStream, 1)
        .Pause(10)
        .Write(sony::kRegStream, 0)
        .Pause(1)
        .Write(kRegArm, 1);
    HRESULT hr = WriteList(first);
    if (hr < 0) return hr;
    if ((hr = SendFlushReq()) < 0) return hr;
    SonyList second;
    second.Pause(1)
        .Sensor(sony::kSensorLongExposure, 0x01)
        .Write(kRegLongExposureGate, 1)
        .Write(kRegDdrEnable, 0)
        .Pause(1)
        .Write(kRegDdrEnable, 1)
        .Pause(1)
        .Write(sony::kRegStream, 1)
        .Pause(10)
        .Sensor(sony::kSensorStandby, kStandbyLongExposure)
        .Write(kRegLongExposureGate, 1);
    if ((hr = WriteList(second)) < 0) return hr;
    // Set only once both lists went through; TriggerInternal uses it to know that a later short
    // trigger must disarm first.
    longExposureArmed_ = 1;
    return hr;
}

// Stop and continuous requests go through StopOrStream, frame counts straight to RestartTail or
// ArmLongExposure. The exposure is looked up again at each call, so a change across the 5 s limit
// takes effect at the next trigger.
HRESULT CModel22::TriggerInternal(uint16_t n) {
    const bool longExposure = LongExposure();
    if (n == sony::kStreamStop || n == sony::kStreamContinuous) {
        const HRESULT hr = StopOrStream(n);
        if (hr < 0 || longExposure) return hr;
        return RestartTail(n);
    }
    // A long exposure can only be armed one frame at a time; a count above 1 succeeds without
    // writing anything.
    if (longExposure) return n == 1 ? ArmLongExposure() : S_OK;
    // The exposure is short now but the last trigger armed a long one, so the gate and the sensor
    // are reset before the normal restart.
    if (longExposureArmed_) {
        SonyList disarm;
        disarm.Write(kRegLongExposureGate, 0)
            .Sensor(sony::kSensorLongExposure, 0x00)
            .Sensor(sony::kSensorStandby, sony::kStandbyRun);
        const HRESULT hr = WriteList(disarm);
        if (hr < 0) return hr;
    }
    return RestartTail(n);
}

DeviceRect CModel22::AlignRoi(const DeviceRect& rect) const {
    // Edges move outwards, so the result covers the requested region: left 13, top 7, right 1001,
    // bottom 603 become 8, 4, 1008, 604. The frame sizes are themselves multiples of 8 and 4, so
    // an edge inside the frame does not round past it.
    const DeviceRect r{DownToStep(rect.left, 8), DownToStep(rect.top, 4), UpToStep(rect.right, 8),
                       UpToStep(rect.bottom, 4)};
    // The minimum size and the full-frame replacement apply to resolution 0 only. Elsewhere an
    // empty region stays empty, and SetRoiInternal turns it into the full window.
    if (Resolution() != 0) return r;
    if (r.IsZero()) return {0, 0, kFullWidth, kFullHeight};
    return GrowToAtLeast(r, model22::kMinRegionSide, model22::kMinRegionSide, kFullWidth,
                         kFullHeight);
}

HRESULT CModel22::SetRoiInternal(const DeviceRect& rect) {
    if (rect.IsZero()) {
        const OrvixcamResolution res = CurrentResolution();
        return WriteWindow(static_cast<uint16_t>(res.width), static_cast<uint16_t>(res.height), 0,
                           0);
    }
    return WriteWindow(static_cast<uint16_t>(rect.Width()), static_cast<uint16_t>(rect.Height()),
                       static_cast<uint16_t>(rect.left), static_cast<uint16_t>(rect.top));
}

HRESULT CModel22::WriteWindowRegisters(const Window& w) {
    const uint8_t res = Resolution();
    if (res > 3) return S_OK;
    const WindowOrigin& o = kOrigins[res];
    if (res == 0) {
        // Half of the rows left out of the frame, sent as 8 low and 3 high bits. The smallest
        // region, 240 rows, gives (3648 - 240) / 2 = 1704 = 0x6A8, which still fits; the full
        // height gives 0.
        const auto crop = static_cast<uint16_t>((kFullHeight - w.height) / 2);
        SonyList list;
        list.Sensor(kSensorCropStartLow, static_cast<uint8_t>(w.y & 0xFF))
            .Sensor(kSensorCropStartHigh, static_cast<uint8_t>((w.y >> 8) & 0x0F))
            .Sensor(kSensorCropSizeLow, static_cast<uint8_t>(crop & 0xFF))
            .Sensor(kSensorCropSizeHigh, static_cast<uint8_t>((crop >> 8) & 0x07))
            .Write(sony::kRegWindowWidth, w.width / 4)
            .Write(sony::kRegWindowHeight, w.height)
            .Write(sony::kRegWindowX, static_cast<uint16_t>(w.x / 4 + o.xOffset))
            .Write(sony::kRegWindowY, o.yOffset);
        // Updated at resolution 0 only, so it keeps the last height used there while another
        // resolution is active.
        fullFrameHeight_ = w.height;
        return WriteList(list);
    }
    // Single writes: the window write goes on past a failed one.
    WriteCtrlReg(sony::kRegWindowWidth, w.width / 4);
    WriteCtrlReg(sony::kRegWindowHeight, w.height);
    WriteCtrlReg(sony::kRegWindowX, static_cast<uint16_t>(w.x / 4 + o.xOffset));
    return WriteCtrlReg(sony::kRegWindowY, static_cast<uint16_t>(w.y + o.yOffset));
}

HRESULT CModel22::WritePacketLayout(const Window& w) {
    // Lines in 512-byte packets: the whole packets of a line in the low byte,
    // the bytes of its last, partial packet in units of 8 in the high byte.
    uint16_t layout;
    uint32_t packetsPerLine;
    // Deep pixels take two bytes, so a packet holds 256 of them and a unit of 8 bytes holds 4. A
    // 5440-pixel line is 21 packets plus 64 pixels: layout 0x1015, 22 packets. At one byte a pixel
    // it is 10 packets plus 320 bytes: layout 0x280A, 11 packets.
    if (DeepPixels()) {
        layout = static_cast<uint16_t>((((w.width & 0xFF) / 4) << 8) + (w.width >> 8));
        packetsPerLine = (w.width >> 8) + ((w.width & 0xFF) >= 4 ? 1 : 0);
    } else {
        layout = static_cast<uint16_t>((((w.width & 0x1FF) / 8) << 8) + (w.width >> 9));
        packetsPerLine = (w.width >> 9) + ((w.width & 0x1FF) >= 8 ? 1 : 0);
    }
    // The total needs 32 bits: 3648 lines of 22 packets are 80256 = 0x13980, sent as 0x3980 and 1.
    const uint32_t packets = uint32_t{w.height} * packetsPerLine;
    SonyList list;
    list.Write(kRegPacketLayout, layout)
        .Write(kRegPacketsLow, static_cast<uint16_t>(packets & 0xFFFF))
        .Write(kRegPacketsHigh, static_cast<uint16_t>(packets >> 16));
    return WriteList(list);
}

HRESULT CModel22::WriteWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
    // Stored before anything is written, because the line period that SetSpeed brings up to date
    // below is worked out from the current window.
    window_ = {width, height, x, y};
    TriggerInternal(sony::kStreamStop);
    SleepMs(1);
    SendFlushReq();
    SleepMs(1);
    WriteWindowRegisters(window_);
    // The line period at resolution 0 follows the window's width.
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    // The frame memory is off while the packet layout changes and comes back on with the new
    // layout in place.
    WriteCtrlReg(kRegDdrEnable, 0);
    WritePacketLayout(window_);
    const HRESULT hr = WriteCtrlReg(kRegDdrEnable, 1);
    // In trigger mode the stream stays stopped until the next TriggerInternal call.
    if (TriggerMode()) return hr;
    return TriggerInternal(sony::kStreamContinuous);
}

HRESULT CModel22::ModeSetUp() {
    const uint8_t res = Resolution();
    const bool deep = DeepPixels();
    // Guards the four-entry mode table; a larger index skips the readout mode but still gets its
    // window and speed below.
    if (res <= 3) {
        static constexpr sony::Readout kModes[4] = {sony::Readout::kFullModel22,
                                                    sony::Readout::kCropModel22,
                                                    sony::Readout::kBin2, sony::Readout::kBin3};
        SonyList list;
        sony::AppendReadoutMode(list, kModes[res], deep);
        list.Write(sony::kRegReadoutMode, res);
        if (res == 0) list.Write(sony::kRegDeepPixels, deep ? 1 : 0);
        HRESULT hr = WriteList(list);
        if (hr < 0) return hr;
        if (res != 0 && (hr = WriteCtrlReg(sony::kRegDeepPixels, deep ? 1 : 0)) < 0) return hr;
    }
    const OrvixcamResolution full = CurrentResolution();
    HRESULT hr =
        WriteWindow(static_cast<uint16_t>(full.width), static_cast<uint16_t>(full.height), 0, 0);
    if (hr < 0) return hr;
    return Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
}

// The pipeline gets the resolution first, since the depth and mode writes below depend on it. The
// sensor is initialised and its mode set up in standby, and it leaves standby only after both
// succeeded.
HRESULT CModel22::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    SonyList init;
    init.Pause(100);
    sony::AppendEnterStandby(init);
    init.Pause(10).Append(sony::kSensorInitList);
    HRESULT hr = WriteList(init);
    if (hr < 0) return hr;
    SonyList clear;
    clear.Write(sony::kRegDeepPixels, DeepPixels() ? 1 : 0)
        .Sensor(sony::kSensorSetUpDone, 0x00)
        .Sensor(0x08, 0x00)
        .Sensor(0x1A, 0x00)
        .Sensor(0x45, 0x00);
    if ((hr = WriteList(clear)) < 0) return hr;
    if ((hr = ModeSetUp()) < 0) return hr;
    SonyList run;
    sony::AppendLeaveStandby(run);
    if ((hr = WriteList(run)) < 0) return hr;
    if (TriggerMode()) return S_OK;
    // ModeSetUp has already started the stream through WriteWindow, but before the sensor left
    // standby, so it is restarted here.
    hr = TriggerInternal(sony::kStreamContinuous);
    return hr < 0 ? hr : S_OK;
}

HRESULT CModel22::StopCamera() {
    TriggerInternal(sony::kStreamStop);
    return bSetFan(0);
}

// Selects the still's resolution before ModeSetUp reads it. The last write starts the stream in
// trigger mode too, unlike StartCamera, which leaves it stopped there.
HRESULT CModel22::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    WriteCtrlReg(sony::kRegStream, sony::kStreamStop);
    DdrFlush();
    ModeSetUp();
    return WriteCtrlReg(sony::kRegStream, sony::kStreamContinuous);
}

}  // namespace vandrel
