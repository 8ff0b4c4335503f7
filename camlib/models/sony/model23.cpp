// Model23's construction, open, frame read, exposure, gain, bandwidth and
// frame-rate limits, heater, cooler, temperature and frame memory.
#include "models/sony/model23.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "base/log.h"
#include "models/driver/frame_bytes.h"
#include "models/sony/frame_stamps.h"
#include "models/sony/sony_registers.h"
#include "pipeline/pixel_formats.h"

namespace vandrel {
namespace {

using sony::SonyList;

constexpr uint16_t kRegLineLength = 0x0700;
constexpr uint16_t kRegVmaxHigh = 0x0500;
constexpr uint16_t kRegVmaxLow = 0x0600;
// The I/O unit's copy of the exposure (clocks) and of the frame timing.
constexpr uint16_t kRegIoExposureHigh = 0xEC06, kRegIoExposureLow = 0xEC10;
constexpr uint16_t kRegIoShutterHigh = 0xEC30, kRegIoShutterLow = 0xEC31;
constexpr uint16_t kRegIoFrameTop = 0xEC24, kRegIoFrameHigh = 0xEC0C, kRegIoFrameLow = 0xEC25;

constexpr uint16_t kRegTemperature = 0x4000;
constexpr uint16_t kRegCoolerPower = 0x4200;
constexpr uint16_t kRegTecTarget = 0x4300;
// The set-up, cooler-off, fan-on and fan-off registers act as commands: this file writes only 0 to
// them, and the choice of register decides what happens. Cooler power, by contrast, takes 0 or 1.
constexpr uint16_t kRegCoolerSetUp = 0x4400;
constexpr uint16_t kRegCoolerOff = 0x4500;
constexpr uint16_t kRegCoolerLevel = 0x4800;
constexpr uint16_t kCoolerLevel = 48;
constexpr uint16_t kRegFanOn = 0x4900;
constexpr uint16_t kRegFanOff = 0x4A00;
constexpr uint16_t kRegHeaterOn = 0x4D00;
constexpr uint16_t kRegHeaterDuty = 0x4E00;
constexpr uint16_t kCoolerPauseMs = 20;

constexpr uint16_t kRegDdrFrames = 0xB600;

// Readout offsets (clocks) of the exposure by resolution.
constexpr double kExposureOffset[3] = {209, 157, 135};
// Shortest frame lengths by resolution (index 3 and above as index 0).
constexpr uint32_t kMinVmax[3] = {3728, 3713, 3744};
// Heater duty by level 1..4 (0 is the heater off); other levels as level 1.
constexpr uint16_t kHeaterDuty[5] = {350, 350, 250, 150, 0};

// A reading at or below absolute zero is no temperature.
constexpr float kAbsoluteZero = -273.0f;

// Keeps lookups inside the three-entry tables by giving larger resolutions the last entry. The
// shortest frame length is the exception: SetBandwidth uses entry 0 for them.
uint8_t IndexOf(uint8_t resolution) {
    return std::min<uint8_t>(resolution, 2);
}

}  // namespace

// SonyDevice is the first base and so is already constructed when CIoUsb receives the reference to
// this object.
CModel23::CModel23(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : SonyDevice(modelids::kModel23, identifier, info, settings, pipeline),
      CIoUsb(*this, model23::kPixelClockMHz, CIoUsb::kSoftwareTriggerSource) {}

HRESULT CModel23::OpenSequence() {
    const HRESULT hr = OpenAndWaitReady(model23::kRegIdentity, model23::kReadyIdentity, 0);
    if (hr < 0) return hr;
    SetIspVersion(ReadIspVersion());
    return ReadCtrlReg(model23::kRegVersion, &fpgaWord_);
}

// Uses the pipeline's current depth, while ReadFrameRecord goes by the depth of the record it
// fills. A full deep frame is 5440 x 3648 x 2 + 68 = 39,690,308 bytes.
FrameReadShape CModel23::FrameReadOf(int32_t width, int32_t height,
                                     const DeviceRect* region) const {
    const uint32_t bytesPerPixel = DeepPixels() ? 2 : 1;
    return {Constants().transferBytes,
            FrameBytesOf(width, height, region) * bytesPerPixel + model23::kFrameTrailerBytes};
}

int32_t CModel23::ReadFrameRecord(FrontBuffer& frame, int32_t width, int32_t height,
                                  const DeviceRect* region, const RunFlag* running) {
    const uint32_t bytesPerPixel = PixelFormatBits(frame.pixelFormat) > 8 ? 2 : 1;
    const uint32_t length =
        FrameBytesOf(width, height, region) * bytesPerPixel + model23::kFrameTrailerBytes;
    frame.extraBytes = model23::kFrameTrailerBytes;
    const int32_t result = ReadFrame(frame.data, running, Constants().transferBytes, length,
                                     Pipeline().GetGrabTimeout());
    // Only a result of 1 means a frame whose trailer can be read; other results go back to the
    // caller with the record unstamped.
    if (result != 1) return result;
    // The offsets count back from the end of the 68-byte trailer, so the length must include it:
    // the sequence number lies 48 bytes into the trailer and the timestamp 56.
    sony::StampFrame(
        frame, length,
        {model23::kSequenceFromEnd, model23::kTimestampFromEnd, model23::kTimestampTicksPerUs});
    return result;
}

// Expands each (register, value) pair to a triple and sends them all in one call. A line length of
// 690 goes out as 0x02BA, 0x0700, 690; a pause carries the pause marker in both of its first two
// words.
HRESULT CModel23::WriteBulk(const SonyList& list) {
    constexpr uint16_t kWriteTag = 0x02BA;
    const std::vector<uint16_t>& pairs = list.Vector();
    std::vector<uint16_t> triples;
    triples.reserve(pairs.size() / 2 * 3);
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const bool pause = pairs[i] == kListPause;
        triples.push_back(pause ? kListPause : kWriteTag);
        triples.push_back(pairs[i]);
        triples.push_back(pairs[i + 1]);
    }
    // The length is passed in bytes, two for each 16-bit word.
    return bWriteHwBulk(triples.data(), static_cast<uint32_t>(triples.size() * 2));
}

// ---- Exposure and gain ----

HRESULT CModel23::SetExpoTimeInternal(uint32_t us) {
    // The I/O unit times the exposure in clocks; past 2^32 clocks (87.6 s)
    // the two 16-bit halves saturate instead of dropping the high bits.
    const double clocks = model23::kPixelClockMHz * us;
    const auto u = std::min<uint64_t>(static_cast<uint64_t>(clocks), model23::kMaxIoExposureClocks);
    const double offset = kExposureOffset[IndexOf(Resolution())];
    // A rate of 0 would divide by zero below. The 64-bit type also keeps the product with the line
    // length from wrapping.
    const uint64_t precise = std::max<uint32_t>(Pipeline().PreciseFrameRate(), 1);
    // Frame length in lines from the rate in tenths of a frame a second: at 10.0 frames (100) and
    // 690 clocks a line, 490050000 / 69000 gives 7102. The next line keeps it from falling below
    // the shortest frame.
    uint32_t vmax = static_cast<uint32_t>(model23::kClockTenthsHz / (precise * hmax_));
    vmax = std::max(vmax, minVmax_);
    // Exposure in whole lines after the readout offset; an exposure shorter than the offset counts
    // as 0. At resolution 0, 10000 us is 490050 clocks, and (490050 - 209) / 690 gives 709 lines.
    const double lines = std::max((clocks - offset) / hmax_, 0.0);
    const auto L = static_cast<uint32_t>(static_cast<uint64_t>(lines));
    VLOG_DEBUG("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", vmax,
               static_cast<uint32_t>(precise), hmax_);

    uint32_t shs;
    // The exposure runs from line shs to the end of the frame, so its length is vmax - shs. Zero
    // lines are raised to one, the shortest the sensor is given.
    if (L == 0) {
        if (vmax - 14 > 1) {
            shs = vmax - 1;
        } else {
            vmax = 16;
            shs = 15;
        }
    } else if (L < vmax - 14) {
        // Fits within the frame the rate asks for: 709 lines of 7102 give shs = 6393.
        shs = vmax - L;
    } else {
        // The exposure no longer fits, so shs is fixed and the frame is stretched to keep vmax -
        // shs equal to L. The frame rate then drops below the requested one.
        shs = sony::kLongExposureShs;
        vmax = L > 0xFFFFFFEFu ? 0xFFFFFFFFu : L + sony::kLongExposureShs;
    }
    const uint32_t shutterClocks = shs * hmax_;
    // Built from the shortest frame length, not from the vmax chosen above: 3728 x 690 = 2572320 =
    // 0x274020, sent as 0, 0x27 and 0x4020.
    const uint64_t frameClocks = uint64_t{minVmax_} * hmax_;

    SonyList list;
    list.Sensor(sony::kSensorShsLow, static_cast<uint8_t>(shs & 0xFF))
        .Sensor(sony::kSensorShsHigh, static_cast<uint8_t>((shs >> 8) & 0xFF))
        .Write(kRegVmaxHigh, static_cast<uint16_t>(vmax >> 16))
        .Write(kRegVmaxLow, static_cast<uint16_t>(vmax & 0xFFFF))
        .Write(kRegIoExposureHigh, static_cast<uint16_t>(u >> 16))
        .Write(kRegIoExposureLow, static_cast<uint16_t>(u & 0xFFFF))
        .Write(kRegIoShutterHigh, static_cast<uint16_t>(shutterClocks >> 16))
        .Write(kRegIoShutterLow, static_cast<uint16_t>(shutterClocks & 0xFFFF))
        .Write(kRegIoFrameTop, static_cast<uint16_t>((frameClocks >> 32) & 0xFFFF))
        .Write(kRegIoFrameHigh, static_cast<uint16_t>((frameClocks >> 16) & 0xFFFF))
        .Write(kRegIoFrameLow, static_cast<uint16_t>(frameClocks & 0xFFFF));
    return WriteBulk(list);
}

HRESULT CModel23::SetExpoAGainInternal(uint16_t percent) {
    const sony::GainCode code = sony::GainCodeOf(percent);
    SonyList list;
    // Both parts of the gain code travel in the same bulk write.
    list.Sensor(sony::kSensorGainLow, code.low).Sensor(sony::kSensorGainHigh, code.high);
    return WriteBulk(list);
}

// ---- Bandwidth and frame rate ----

uint32_t CModel23::GetPreciseFrameRateMax() {
    // With 690 clocks a line and 3728 lines this is 190, or 19.0 frames a second. It falls when
    // SetBandwidth lengthens the line.
    return model23::kClockTenthsHz / (hmax_ * minVmax_);
}

uint32_t CModel23::GetPreciseFrameRateMin() {
    // Adding 1 after the division keeps the frame within 65520 lines: for a base of 690 the
    // quotient is 10, and a rate of 11 gives 64565 lines, which fits the 16-bit shutter value.
    return model23::kClockTenthsHz / (baseHmax_ * model23::kLongestFrameLines) + 1;
}

// Sets the shortest frame length, the base line length and the line length itself, which the
// exposure and both frame-rate limits are computed from.
HRESULT CModel23::SetBandwidth(uint8_t percent, uint8_t reapply) {
    const uint8_t index = IndexOf(Resolution());
    minVmax_ = Resolution() > 2 ? kMinVmax[0] : kMinVmax[index];
    HRESULT hr = WriteFrameMemoryLayout(windowWidth_, windowHeight_);
    if (hr < 0) return hr;
    const bool deep = DeepPixels();
    if (IsNewIsp()) {
        static constexpr uint32_t kBase[3] = {8193, 2066, 909};
        baseHmax_ = kBase[index] * (deep ? 2 : 1);
    } else {
        static constexpr uint32_t kBase[3][2] = {{690, 1380}, {270, 367}, {220, 220}};
        baseHmax_ = kBase[index][deep ? 1 : 0];
    }
    // A percentage of 0 counts as 1. For a base of 690, 70 percent gives 985, made even as 986
    // below.
    uint32_t hmax = baseHmax_ * 100 / std::max<uint8_t>(percent, 1);
    // The register has 16 bits; a base of 16386 at 25 percent would need 65544. The cap is even,
    // so the rounding below cannot push it over.
    if (hmax > 0xFFFE) hmax = 0xFFFE;
    if (hmax == 0) hmax = 2;
    if (hmax % 2) ++hmax;
    hmax_ = hmax;
    if ((hr = WriteCtrlReg(kRegLineLength, static_cast<uint16_t>(hmax))) < 0) return hr;
    // The frame length in lines was computed for the old line length, so the same rate has to be
    // set again to keep its meaning.
    if (reapply) Pipeline().SetPrecise(Pipeline().PreciseFrameRate());
    return S_OK;
}

// ---- Heater, cooler, temperature ----

HRESULT CModel23::bSetHeat(uint16_t level) {
    if (level == 0) {
        const HRESULT hr = WriteCtrlReg(kRegHeaterOn, 0);
        return hr < 0 ? hr : S_OK;
    }
    const uint16_t duty = level < std::size(kHeaterDuty) ? kHeaterDuty[level] : kHeaterDuty[1];
    // The duty goes first, so the heater does not switch on with the previous level's duty.
    const HRESULT hr = WriteCtrlReg(kRegHeaterDuty, duty);
    if (hr < 0) return hr;
    return WriteCtrlReg(kRegHeaterOn, 1);
}

HRESULT CModel23::bSetTec(uint16_t on) {
    sensorState_ = 0;
    // Power is cut before either path, so the cooler is set up again from the off state.
    HRESULT hr = WriteCtrlReg(kRegCoolerPower, 0);
    if (hr < 0) return hr;
    if (!on) return WriteCtrlReg(kRegCoolerOff, 0);
    SonyList list;
    list.Write(kRegFanOn, 0).Write(kRegCoolerSetUp, 0).Write(kRegCoolerLevel, kCoolerLevel);
    if ((hr = WriteList(list)) < 0) return hr;
    // Marked as powered only after the fan and the cooler set-up were written successfully.
    sensorState_ = 1;
    return WriteCtrlReg(kRegCoolerPower, 1);
}

HRESULT CModel23::bSetTecTarget(int32_t target) {
    SleepMs(kCoolerPauseMs);
    // A negative target is sent in two's complement: -100 becomes 0xFF9C.
    return WriteCtrlReg(kRegTecTarget, static_cast<uint16_t>(target));
}

HRESULT CModel23::bSetFan(uint16_t speed) {
    if (speed) return WriteCtrlReg(kRegFanOn, 0);
    // Stopping the fan also cuts the cooler's power and clears its state, so the cooler does not
    // run on without the fan.
    sensorState_ = 0;
    SonyList list;
    list.Write(kRegCoolerPower, 0).Write(kRegFanOff, 0).Write(kRegCoolerOff, 0);
    return WriteList(list);
}

HRESULT CModel23::bGetTemperature(int16_t* tenths) {
    if (!tenths) return E_POINTER;
    if (!CoolerPowered()) {
        // Without cooler power the converter is woken first; it answers anyway.
        SonyList wake;
        wake.Write(kRegTemperature, 0).Pause(1).Write(kRegTemperature, 0).Pause(1);
        WriteList(wake);
    }
    uint16_t raw = 0;
    if (ReadCtrlReg(kRegTemperature, &raw) < 0) return E_FAIL;
    // Tenths of a degree, signed, read as Model22 reads them.
    const float degrees = static_cast<int16_t>(raw) * 0.1f;
    if (degrees <= kAbsoluteZero) return E_FAIL;
    *tenths = static_cast<int16_t>(std::trunc(degrees * 10.0f));
    return S_OK;
}

// ---- Frame memory ----

HRESULT CModel23::bSetDdrRealtime(uint8_t on) {
    // Realtime mode writes a depth of 0; switching it off puts the stored depth back.
    return WriteCtrlReg(kRegDdrFrames, on ? 0 : ddrDepth_);
}

HRESULT CModel23::GetFpgaVersion(uint16_t* version) {
    // Asks the camera at each call and does not return the version word that OpenSequence stored.
    return ReadCtrlReg(sony::kRegFpgaVersion, version);
}

}  // namespace vandrel
