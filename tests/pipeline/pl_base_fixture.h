/*
 * Turns calls on a camera into lines of text that a test can compare as a list. BaseRig builds a
 * model, a settings tree and a PlBase, then attaches its RecordingCam through SetDevice; from
 * there a PlBase setter that reaches the device shows up in the calls vector, in order. Capability
 * answers and the status returned by recorded setters are plain fields, so a test changes them
 * before the call it checks. The rig's members depend on each other, and PlBase has to go before
 * the device.
 */
#pragma once
// A camera device that records the calls PlBase makes, and a PlBase built on
// it over a small model, for the start-up and option tests.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/pipeline_fixture.h"
#include "pipeline/pl_base.h"
#include "usb/cam.h"

namespace vandrel::test {

// Operations fall into three groups: those recorded through Record, capability queries answered
// from the switches, and a remainder with fixed answers that leave no trace in calls.
class RecordingCam : public Cam {
  public:
    RecordingCam() : Cam(nullptr, nullptr, nullptr) {}

    // ---- What the tests switch ----
    bool open = true;
    bool denoise = false, sharpening = false, hdr = false, globalReset = false;
    bool readout = false, lowPower = false, antiShutter = false, hwDefect = false;
    uint32_t hwPercent = 0;
    uint32_t preciseMax = 0, preciseMin = 1;
    HRESULT result = S_OK;  // answer of every recorded setter
    std::vector<std::string> calls;

    // The attribute counts the implicit this as argument 1, so the format is argument 2 and the
    // values start at 3; the compiler then checks them as for printf. vsnprintf cuts the text at
    // 159 characters plus the terminator, so a long entry is shortened and does not overrun the
    // buffer.
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[160];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        calls.emplace_back(text);
    }

    // ---- Recorded operations ----
    HRESULT SetExpoTimeInternal(uint32_t us) override { return Record("ExpoTime(%u)", us), result; }
    // The comma operator records first and then yields result, so a setter told to fail still
    // leaves its line in calls. The same form serves the other recorded setters that return a
    // status.
    HRESULT SetExpoAGainInternal(uint16_t g) override { return Record("ExpoGain(%u)", g), result; }
    HRESULT SetSpeedInternal(uint16_t v) override { return Record("Speed(%u)", v), result; }
    // Returns nothing, so the result field cannot make this one fail; the test sees just the
    // recorded line.
    void SetBitDepthInternal(uint8_t v) override { Record("BitDepth(%u)", v); }
    void SetBinSkipInternal(int32_t m) override { Record("BinSkip(%d)", m); }
    HRESULT bSetHeat(uint16_t v) override { return Record("Heat(%u)", v), result; }
    HRESULT bSetTec(uint16_t v) override { return Record("Tec(%u)", v), result; }
    HRESULT bSetTecTarget(int32_t v) override { return Record("TecTarget(%d)", v), result; }
    HRESULT bSetFan(uint16_t v) override { return Record("Fan(%u)", v), result; }
    HRESULT SetConversionGain(uint8_t v) override { return Record("CG(%u)", v), result; }
    HRESULT SetBlackLevelInternal(uint16_t v) override {
        return Record("BlackLevel(%u)", v), result;
    }
    HRESULT ApplyLowNoise() override { return Record("LowNoise"), result; }
    HRESULT IspSetWB(const int32_t g[3]) override {
        return Record("IspWB(%d,%d,%d)", g[0], g[1], g[2]), result;
    }
    void IspSetBB(const uint16_t o[3]) override { Record("IspBB(%u,%u,%u)", o[0], o[1], o[2]); }
    // Two of the nine coefficients are written out, so a difference in the other seven does not
    // show in the log.
    HRESULT IspSetMatrix(const double m[9]) override {
        return Record("IspMatrix(%g,%g)", m[0], m[1]), result;
    }
    HRESULT IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override {
        return Record("AwbRect(%u,%u,%u,%u)", a, b, c, d), result;
    }
    HRESULT IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override {
        return Record("AeRect(%u,%u,%u,%u)", a, b, c, d), result;
    }
    void IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) override {
        Record("AbbRect(%u,%u,%u,%u)", a, b, c, d);
    }
    // Logs the table size in bits and its two end entries. With bits = 8 the last index is (1 <<
    // 8) - 1 = 255, so the caller's table must hold 256 values.
    HRESULT IspSetGamma(const uint16_t* t, uint32_t bits) override {
        return Record("IspGamma(%u,%u,%u)", bits, t[0], t[(1u << bits) - 1]), result;
    }
    uint32_t GetPreciseFrameRateMax() override { return preciseMax; }
    uint32_t GetPreciseFrameRateMin() override { return preciseMin; }
    HRESULT SetPreciseFrameRate(uint32_t v) override { return Record("Precise(%u)", v), result; }
    HRESULT SetBandwidth(uint8_t p, uint8_t r) override {
        return Record("Bandwidth(%u,%u)", p, r), result;
    }
    bool HasHwSharpening() override { return sharpening; }
    HRESULT SetSharpening(uint16_t s, uint8_t r, uint8_t t) override {
        return Record("Usm(%u,%u,%u)", s, r, t), result;
    }
    bool HasDenoise() override { return denoise; }
    HRESULT SetDenoiseInternal(uint8_t v) override { return Record("Denoise(%u)", v), result; }
    uint32_t QueryHwPercent() override { return hwPercent; }
    HRESULT SetHwPercent(uint8_t v) override { return Record("HwPercent(%u)", v), result; }
    bool HasAntiShutter() override { return antiShutter; }
    HRESULT SetAntiShutter(uint8_t v) override { return Record("AntiShutter(%u)", v), result; }
    bool HasGlobalReset() override { return globalReset; }
    HRESULT SetGlobalResetInternal(uint8_t v) override {
        return Record("GlobalReset(%u)", v), result;
    }
    HRESULT SetOverclockInternal(uint32_t v) override { return Record("Overclock(%u)", v), result; }
    bool HasHdr() override { return hdr; }
    HRESULT SetHdrKbInternal(uint16_t k, uint16_t b) override {
        return Record("HdrKb(%u,%u)", k, b), result;
    }
    HRESULT SetHdrThresholdInternal(uint16_t v) override {
        return Record("HdrThreshold(%u)", v), result;
    }
    HRESULT SetLightSourceInternal(uint16_t v) override {
        return Record("LightSource(%u)", v), result;
    }
    bool HasLowPower() override { return lowPower; }
    HRESULT SetLowPowerInternal(uint8_t v) override { return Record("LowPower(%u)", v), result; }
    bool HasReadoutMode() override { return readout; }
    HRESULT SetReadoutModeInternal(uint8_t v) override {
        return Record("ReadoutMode(%u)", v), result;
    }
    bool HasHwDefect() override { return hwDefect; }
    HRESULT SetHwDefect(uint8_t v) override { return Record("HwDefect(%u)", v), result; }
    // Levels are printed when both arrays are given, and then just their first entries: low {1, 2,
    // 3, 4} and high {250, 251, 252, 253} read as 1-250. If either pointer is null the short form
    // without levels is used. The rectangle is noted as present or absent, not by its coordinates.
    HRESULT bWriteLevelRange(int16_t mode, const DeviceRect* w, const uint16_t* low,
                             const uint16_t* high) override {
        if (low && high)
            Record("LevelRange(%d,%s,%u-%u)", mode, w ? "rect" : "-", low[0], high[0]);
        else
            Record("LevelRange(%d,%s)", mode, w ? "rect" : "-");
        return result;
    }

    // ---- The rest of the device ----
    bool IsOpen() const override { return open; }
    void GetLinkStats(LinkStats& out) const override { out = LinkStats{}; }
    // E_NOTIMPL from here on is fixed and does not follow result, and nothing is recorded. A test
    // that expects an empty call list therefore says nothing about these operations.
    HRESULT ResetDevice() override { return E_NOTIMPL; }
    HRESULT IspEn(uint8_t) override { return E_NOTIMPL; }
    uint32_t ReadDefect(uint8_t*) override { return 0; }
    // Returns the rectangle unrounded, so the coordinates a test passes in stay comparable with
    // those that come out.
    DeviceRect AlignRoi(const DeviceRect& r) const override { return r; }
    HRESULT SetLedState(uint8_t, uint8_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT ReadEEPROM(uint16_t, void*, uint32_t) override { return E_NOTIMPL; }
    HRESULT WriteEEPROM(uint16_t, const void*, uint32_t) override { return E_NOTIMPL; }
    HRESULT GetDeviceValue() override { return E_NOTIMPL; }
    uint16_t QueryRevision() const override { return 0; }
    HRESULT GetFwVersion(char*) override { return E_NOTIMPL; }
    HRESULT GetHwVersion(char*) override { return E_NOTIMPL; }
    bool IsNewIsp() const override { return false; }
    HRESULT Pause(uint8_t) override { return E_NOTIMPL; }
    HRESULT DdrFlush() override { return E_NOTIMPL; }
    HRESULT bSetDdrRealtime(uint8_t) override { return E_NOTIMPL; }
    HRESULT SetSequencerNumber(uint16_t) override { return E_NOTIMPL; }
    HRESULT GetHwEvent(uint16_t) override { return E_NOTIMPL; }
    HRESULT SetHwEvent(uint16_t, uint8_t) override { return E_NOTIMPL; }
    HRESULT SetTestPattern(uint16_t) override { return E_NOTIMPL; }
    HRESULT bEnableLevelRange(uint8_t) override { return E_NOTIMPL; }
};

// Flags of the test models.
constexpr uint64_t kRaw8 = 0x80000000, kRaw10 = 0x1000, kRaw12 = 0x2000, kRaw14 = 0x4000,
                   kRaw16 = 0x8000, kRaw11 = 0x80000000000000, kRaw12Pack = 0x20000000000000;
// Groups the switchable cooler with the fan, heater and light source, since the cooler tests check
// how switching one part drives another.
constexpr uint64_t kCoolerGroup =
    pbflag::kCooler | pbflag::kCoolerSwitch | pbflag::kFan | pbflag::kHeater | pbflag::kLightSource;

// Assigning the PlModelInfo part overwrites the whole base, flags included, so the caller's flags
// must be stored after it. The small maxima put the range edges close by: heat 5 is accepted and 6
// is refused.
inline PlBaseModel BaseModel(uint64_t flags, uint8_t sensorBits = 12) {
    PlBaseModel m;
    static_cast<PlModelInfo&>(m) = ColourModel(sensorBits);
    m.flags = flags;
    m.maxSpeed = 3;
    m.defaultSpeed = 3;
    m.maxFanSpeed = 2;
    m.defaultFanSpeed = 2;
    m.maxHeat = 5;
    m.maxLightSource = 7;
    m.defaultTecTarget = -100;
    m.defaultHdrK = 1;
    m.defaultHdrThreshold = 4000;
    return m;
}

// A PlBase on a recording device; the settings tree holds data.
struct BaseRig {
    // Members are built in declaration order, not in the order written here, so model and cfg must
    // stay declared above base, which is constructed from both.
    explicit BaseRig(uint64_t flags, uint8_t sensorBits = 12, const char* params = "eeprom",
                     uint8_t order = 1)
        : model(BaseModel(flags, sensorBits)),
          cfg(std::make_unique<Implcfg>("TestCam", params)),
          base(std::make_unique<PlBase>(model, cfg.get(), order, 4, 640 * 480 * 2)) {
        base->SetDevice(&device);
        base->multiThread = 0;
        // These limits are set on the fields directly, as no start-up has run. The default of
        // 10000 is also the exposure time the speed tests expect to see sent.
        base->expoMin = 100;
        base->expoMax = 2000000;
        base->expoDefault = 10000;
    }
    ~BaseRig() { base.reset(); }  // the pipeline goes before the device it calls

    PlBaseModel model;
    std::unique_ptr<Implcfg> cfg;
    RecordingCam device;
    std::unique_ptr<PlBase> base;
};

}  // namespace vandrel::test
