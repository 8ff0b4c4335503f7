/*
 * Runs the camera through control registers and timed lists of sensor writes, and reads its frames
 * with their trailer. The open stores the FPGA version word, which later decides the trailer
 * length, the window values, the sharpening and the start extras, so it has to come first. Start
 * and still capture fix the resolution, write the readout mode and window, then have the pipeline
 * set the speed again. Exposure is counted in lines of the current line period, so it depends on
 * resolution, speed level and pixel depth together.
 */
#include "models/sony/model21.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/clock.h"
#include "base/log.h"
#include "models/sony/frame_stamps.h"
#include "models/sony/sony_registers.h"
#include "models/sony/sony_tables.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

using sony::SonyList;

constexpr uint16_t kRegSharpenA = 0xBC00;
constexpr uint16_t kRegSharpenB = 0xBD00;
constexpr uint16_t kRegStampsOn = 0xEE00;
constexpr uint16_t kRegSharpenSetUp = 0xBE00;
constexpr uint16_t kSharpenSetUp = 14;
constexpr uint8_t kIspBayerOrder = 8;
constexpr uint16_t kFirstSharpeningFpga = 1536;
constexpr uint16_t kStreamPauseMs = 10;
constexpr uint16_t kStartPauseMs = 30;

// Frame timing by resolution (3 and above alike): readout offset (1/48 µs),
// frame length, and the fixed pair of the shortest exposures.
struct TimingRow {
    uint32_t offset;
    sony::FrameTiming timing;
};
constexpr TimingRow kTimings[4] = {
    {209, {3728, true, 3, {3724, 3728}}},
    {157, {3713, true, 3, {3709, 3713}}},
    {135, {3744, true, 7, {3736, 3744}}},
    {135, {3728, true, 3, {3724, 3728}}},
};

// Line periods by speed level (0..3, 3 and above alike) and resolution
// (0..2, 2 and above alike): new image processor (doubled for deep pixels),
// old one with 8-bit and with deep pixels.
struct PeriodCell {
    uint16_t newIsp, oldIsp, oldIspDeep;
};
// clang-format off
constexpr PeriodCell kLinePeriods[4][3] = {
    {{14716, 1480, 2960}, {3696, 520, 860}, {1632, 400, 400}},
    {{9934, 1000, 2000}, {2494, 340, 580}, {1100, 300, 300}},
    {{7358, 850, 1700}, {1848, 254, 500}, {816, 210, 260}},
    {{740, 740, 740}, {740, 740, 740}, {740, 740, 740}},
};
// clang-format on

// The window of each resolution on old and new FPGAs, in the order written.
struct Pair {
    uint16_t reg, value;
};
struct ModeRow {
    sony::Readout readout;
    // Width times 4 gives the image width here: 1360 x 4 = 5440, 684 x 4 = 2736, 456 x 4 = 1824.
    // Heights are plain rows.
    Pair newFpga[4];
    // The width factor differs by mode on this side: 544 x 10 = 5440, 456 x 6 = 2736, 456 x 4 =
    // 1824. A value can't be carried over from the other column.
    Pair oldFpga[4];
};
// Window registers: width, height, first column, first row.
constexpr uint16_t W = sony::kRegWindowWidth, H = sony::kRegWindowHeight;
constexpr uint16_t X = sony::kRegWindowX, Y = sony::kRegWindowY;
// clang-format off
constexpr ModeRow kModes[3] = {
    {sony::Readout::kFull, {{W, 1360}, {X, 37}, {H, 3648}, {Y, 41}},
                           {{W, 544}, {X, 15}, {H, 3648}, {Y, 41}}},
    {sony::Readout::kBin2, {{W, 684}, {X, 16}, {Y, 15}, {H, 1824}},
                           {{W, 456}, {X, 11}, {Y, 16}, {H, 1824}}},
    {sony::Readout::kBin3, {{W, 456}, {H, 1216}, {X, 11}, {Y, 15}},
                           {{W, 456}, {H, 1216}, {X, 11}, {Y, 15}}},
};
// clang-format on

}  // namespace

CModel21::CModel21(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : SonyDevice(modelids::kModel21, identifier, info, settings, pipeline) {}

HRESULT CModel21::OpenSequence() {
    const HRESULT hr = OpenAndWaitReady(sony::kRegIdentity, model21::kReadyIdentity, 0);
    if (hr < 0) return hr;
    SetIspVersion(ReadIspVersion());
    // A failed read of the version word fails the whole open, since the frame length can't be
    // worked out without it.
    return ReadCtrlReg(sony::kRegFpgaVersion, &fpgaWord_);
}

uint32_t CModel21::TrailerBytes() const {
    return model21::StampsFrames(fpgaWord_) ? model21::kStampedTrailerBytes
                                            : model21::kShortTrailerBytes;
}

FrameReadShape CModel21::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    // Widening before the multiplication keeps the product out of 32-bit overflow, and a negative
    // product counts as no pixels, leaving the trailer alone. A deep 5440 x 3648 frame with the
    // 60-byte trailer is 19845120 x 2 + 60 = 39690300 bytes.
    const int64_t pixels = std::max<int64_t>(int64_t{width} * height, 0);
    const uint32_t bytesPerPixel = DeepPixels() ? 2 : 1;
    return {Constants().transferBytes,
            static_cast<uint32_t>(pixels * bytesPerPixel + TrailerBytes())};
}

int32_t CModel21::ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                                  const DeviceRect*, const RunFlag* running) {
    const int64_t pixels = std::max<int64_t>(int64_t{width} * height, 0);
    // The depth comes from the frame record, not from DeepPixels(), so the length matches the
    // format this buffer is labelled with.
    const uint32_t bytesPerPixel = PixelFormatBits(frame.pixelFormat) > 8 ? 2 : 1;
    const uint32_t trailer = TrailerBytes();
    frame.extraBytes = trailer;
    const auto length = static_cast<uint32_t>(pixels * bytesPerPixel + trailer);
    const int32_t result = ReadFrame(frame.data, running, Constants().transferBytes, length,
                                     Pipeline().GetGrabTimeout());
    // Only a result of 1 lets the trailer be decoded; with any other result the frame information
    // keeps what it held, though extraBytes is already set.
    if (result != 1 || !model21::StampsFrames(fpgaWord_)) return result;
    sony::StampFrame(frame, length,
                     {model21::kSequenceFromEnd, model21::kTimestampFromEnd,
                      model21::TimestampTicksPerUs(fpgaWord_)});
    return result;
}

sony::FrameTiming CModel21::TimingAt(uint8_t resolution, uint32_t* offset) const {
    // Resolutions above 3 share the last row, which keeps the index inside the table.
    const TimingRow& row = kTimings[std::min<uint8_t>(resolution, 3)];
    if (offset) *offset = row.offset;
    return row.timing;
}

HRESULT CModel21::SetExpoTimeInternal(uint32_t us) {
    uint32_t offset = 0;
    const sony::FrameTiming timing = TimingAt(Resolution(), &offset);
    // The line count rests on linePeriod_, so a change of speed, depth or resolution calls for the
    // exposure to be computed again.
    const uint32_t lines = sony::Model21Lines(us, offset, static_cast<uint32_t>(linePeriod_));
    return WriteExposureWindow(sony::ExposureWindowOf(lines, timing));
}

HRESULT CModel21::SetExpoAGainInternal(uint16_t percent) {
    return WriteGain(percent);
}

int32_t CModel21::LinePeriodFor(uint16_t level) const {
    const PeriodCell& cell =
        kLinePeriods[std::min<uint16_t>(level, 3)][std::min<uint8_t>(Resolution(), 2)];
    const bool deep = DeepPixels();
    // The table holds one value for the new processor and doubles it for deep pixels: level 0 at
    // resolution 0 gives 14716, or 29432 when deep. The old processor has its own deep column,
    // because its ratio isn't always 2 (520 against 860).
    if (IsNewIsp()) return deep ? 2 * cell.newIsp : cell.newIsp;
    return deep ? cell.oldIspDeep : cell.oldIsp;
}

HRESULT CModel21::SetSpeedInternal(uint16_t level) {
    return WriteLinePeriod(LinePeriodFor(level));
}

void CModel21::SetBitDepthInternal(uint8_t above8Bits) {
    WriteCtrlReg(sony::kRegDeepPixels, above8Bits);
    // The level stays the same, but LinePeriodFor depends on the depth, so the speed is requested
    // again after the depth register is written.
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
}

bool CModel21::HasHwSharpening() {
    return fpgaWord_ >= kFirstSharpeningFpga;
}

HRESULT CModel21::SetSharpening(uint16_t strength, uint8_t, uint8_t) {
    // Integer division drops the remainder: 100 becomes 33, and 1 or 2 becomes 0. The byte holds
    // the result for strengths up to 767.
    const auto v = static_cast<uint8_t>(strength / 3);
    WriteCtrlReg(kRegSharpenA, v);
    return WriteCtrlReg(kRegSharpenB, v);
}

HRESULT CModel21::GetFpgaVersion(uint16_t* version) {
    if (!version) return E_POINTER;
    *version = fpgaWord_;
    return S_OK;
}

void CModel21::ModeSetUp() {
    const uint8_t res = Resolution();
    // A resolution without a row writes no mode or window registers; only the speed is set again.
    if (res < std::size(kModes)) {
        const ModeRow& mode = kModes[res];
        SonyList list;
        sony::AppendReadoutMode(list, mode.readout, false);
        for (const Pair& p : model21::NewWindow(fpgaWord_) ? mode.newFpga : mode.oldFpga)
            list.Write(p.reg, p.value);
        list.Write(sony::kRegReadoutMode, res);
        WriteList(list);
    }
    // This follows the window writes because the line period is looked up by the current
    // resolution.
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
}

HRESULT CModel21::StreamOn() {
    SonyList list;
    // Streaming begins from a stop, with 10 ms between the two writes, whatever state the stream
    // was in.
    list.Write(sony::kRegStream, sony::kStreamStop)
        .Pause(kStreamPauseMs)
        .Write(sony::kRegStream, sony::kStreamContinuous);
    return WriteList(list);
}

HRESULT CModel21::StreamOff() {
    SonyList list;
    list.Write(sony::kRegStream, sony::kStreamStop)
        .Pause(kStreamPauseMs)
        .Write(sony::kRegStream, sony::kStreamStop);
    return WriteList(list);
}

HRESULT CModel21::StartCamera(int32_t resolution) {
    // The resolution must reach the pipeline first, since ModeSetUp and the line period read it
    // back through Resolution().
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    SonyList init;
    init.Pause(kStartPauseMs).Append(sony::kSensorInitList);
    HRESULT hr = WriteList(init);
    if (hr < 0) return hr;
    WriteCtrlReg(sony::kRegDeepPixels, DeepPixels() ? 1 : 0);
    WriteSensor(sony::kSensorSetUpDone, 0x00);
    ModeSetUp();
    SonyList clear;
    for (uint8_t reg : {0x08, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x1A}) clear.Sensor(reg, 0x00);
    clear.Sensor(0x45, 0x01);
    for (uint8_t reg : {0x6F, 0x70, 0x71, 0x72}) clear.Sensor(reg, 0x00);
    // Standby ends only after the register writes queued ahead of it, and the stream starts only
    // once this list has succeeded.
    sony::AppendLeaveStandby(clear);
    if ((hr = WriteList(clear)) < 0) return hr;
    if ((hr = StreamOn()) < 0) return hr;
    if ((hr = IspSetup(kIspBayerOrder)) < 0) return hr;
    const auto fpga = static_cast<int16_t>(fpgaWord_);
    // These bounds equal those of StampsFrames (513 to 4095), so stamping is switched on for the
    // same FPGAs whose frames are read with the 60-byte trailer. Change both together.
    if (fpga > 512 && fpga < 4096) WriteCtrlReg(kRegStampsOn, 1);
    if (fpga >= 1536 && fpga <= 4095) WriteCtrlReg(kRegSharpenSetUp, kSharpenSetUp);
    return S_OK;
}

HRESULT CModel21::StopCamera() {
    return StreamOff();
}

HRESULT CModel21::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    StreamOff();
    // The sensor is put in standby with the stream stopped, and stays there while mode, window and
    // exposure change; the run list below wakes it before streaming resumes.
    WriteSensor(sony::kSensorStandby, sony::kStandbyEnter);
    ModeSetUp();
    // This runs after ModeSetUp because the exposure lines depend on the new resolution and line
    // period.
    Pipeline().CallExpoProcGain();
    SonyList run;
    sony::AppendLeaveStandby(run);
    WriteList(run);
    return StreamOn();
}

}  // namespace vandrel
