#include "models/familyC/model26.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "models/driver/gain_codes.h"
#include "models/familyC/family_c.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

// clang-format off
constexpr uint16_t kSetUpFirst[] = {0x30E8, 0x8000, 0x0112, 0x0C0C, 0x301A, 0x0010, 0x3064, 0x0805,
                                    0x301E, 0x00A8, 0x31AE, 0x0301, 0x3176, 0x4000};
constexpr uint16_t kSetUpSecond[] = {0x0100, 0, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0,
                                     0x3140, 0x2214, 0x304A, 0x0010, P, 30};
constexpr uint16_t kClockFirst[] = {0x0300, 8, 0x0302, 1, 0x0308, 8, 0x030A, 2, 0x0304, 4,
                                    0x0306, 128};
constexpr uint16_t kClockSecond[] = {0x0300, 4, 0x0302, 2, 0x0308, 12, 0x030A, 2, 0x0304, 8,
                                     0x0306, 48};
constexpr uint16_t kStreamOn[] = {P, 10, 0x0100, 0, P, 10, 0x0100, 0x0100, P, 10};

// Line length by speed level 0..5 and resolution; the first variant's
// level also sets its clock multiplier (0x0306).
struct SpeedRow {
    uint16_t multiplier;
    uint16_t first[3];
    uint16_t second[3];
};
constexpr SpeedRow kSpeed[6] = {
    {80, {13000, 6000, 3500}, {6600, 4200, 3000}},
    {112, {13000, 6000, 3500}, {5700, 3600, 2700}},
    {112, {11000, 5500, 3000}, {5400, 3300, 2400}},
    {128, {13000, 6000, 3500}, {5100, 3000, 2100}},
    {128, {11000, 5500, 3000}, {4800, 2700, 1800}},
    {128, {10500, 5300, 2800}, {4500, 2400, 1500}},
};
// Pixel clocks per µs by speed level; the second variant's is 36 at every level.
constexpr double kExposureClockFirst[6] = {60, 84, 84, 96, 96, 96};
constexpr double kExposureClockSecond = 36;

// The whole window by resolution (first variant; the second starts two
// columns earlier, ends two later and sends four more columns).
struct FullWindow {
    uint16_t xStart, xEnd, yStart, yEnd, width, height, frameLength;
    uint16_t skipMode, binMode;
};
constexpr FullWindow kWindow[3] = {
    {288, 4383, 32, 3319, 4096, 3288, 3434, 0x0041, 0x0041},
    {288, 4381, 32, 3317, 2048, 1644, 1800, 0x00C3, 0x0CC3},
    {288, 4377, 32, 3313, 1024, 822, 980, 0x01C7, 0x0DC7},
};
// clang-format on
constexpr uint16_t kSecondReadMode = 0x0200;
constexpr uint16_t kSecondColumns = 4;
constexpr uint16_t kMode3016Skip = 0x0111;
constexpr uint16_t kMode3016Bin = 0x0212;

constexpr uint16_t kStreamReg = 0x0100;
constexpr uint16_t kStreaming = 0x0100;
constexpr uint16_t kGroupHold = 0x0104;
constexpr uint16_t kResetReg = 0x0103;
constexpr uint16_t kLineLengthReg = 0x300C;
constexpr uint32_t kMaxRows = 0xFFFF;
// Gain values stay within the last band the sensor has.
constexpr uint32_t kMaxGainValue = 507;

constexpr SensorIdentityWait kReadyWait = {0x0000, 0xFF00, 0x2E00, 50, CModel26::kReadyGiveUpMs,
                                           false};

uint8_t RowOf(uint8_t resolution) {
    return std::min<uint8_t>(resolution, 2);
}
uint16_t LevelOf(uint16_t level) {
    return std::min<uint16_t>(level, 5);
}
uint16_t GainCode(uint32_t v) {
    return MultiplierGainCode(std::min(v, kMaxGainValue), 4, 0);
}

}  // namespace

CModel26::CModel26(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyCConstantsOf(modelids::kModel26), identifier, info, settings,
                      pipeline) {}

HRESULT CModel26::OpenSequence() {
    const HRESULT hr = bOpenUSB(Constants().legacyOpen);
    if (hr < 0) return hr;
    uint8_t answer = 0;
    const HRESULT asked = VenReq({kDirIn, kReqVariant, 0, 0}, &answer, 1, nullptr);
    variant_ = asked >= 0 && answer != 0 ? 1 : 0;
    return S_OK;
}

void CModel26::StoreLineLength(uint16_t length) {
    lineLength_ = length;
    sensorLineLength_ = length;
}

uint16_t CModel26::LineLengthOf(uint16_t level) const {
    const uint8_t row = RowOf(Resolution());
    const SpeedRow& s = kSpeed[LevelOf(level)];
    if (!SecondVariant()) return s.first[row];
    // Binned rows below full resolution take two lines each.
    const bool binned = row != 0 && !Pipeline().SkipMode();
    return static_cast<uint16_t>(binned ? s.second[row] * 2 : s.second[row]);
}

HRESULT CModel26::SetExposure(uint32_t us, uint16_t level) {
    const double clock =
        SecondVariant() ? kExposureClockSecond : kExposureClockFirst[LevelOf(level)];
    const uint32_t L = lineLength_;
    const double lines = L ? std::floor(us * clock / L) : 0;
    const FittedRows fit = FitRows(static_cast<uint64_t>(lines), L, kMaxRows);
    if (fit.lineLength != sensorLineLength_) {
        const HRESULT hr = WriteReg(kLineLengthReg, static_cast<uint16_t>(fit.lineLength));
        if (hr < 0) return hr;
        sensorLineLength_ = static_cast<uint16_t>(fit.lineLength);
    }
    return WriteReg(0x3012, static_cast<uint16_t>(fit.rows));
}

HRESULT CModel26::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us, Pipeline().SpeedLevel());
}

HRESULT CModel26::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t g = percent;
    const uint32_t green = g * 105 / 100;
    const uint32_t blue = ((g * 1515 / 1000) & 0xFFFF) * 105 / 100;
    const uint32_t red = ((g * 156 / 100) & 0xFFFF) * 105 / 100;
    return WriteList({kGroupHold, 0x0100, 0x3056, GainCode(green), 0x3058, GainCode(blue), 0x305A,
                      GainCode(red), 0x305C, GainCode(green), kGroupHold, 0});
}

HRESULT CModel26::SetSpeedInternal(uint16_t level) {
    const uint16_t L = LineLengthOf(level);
    if (SecondVariant()) {
        // The second variant takes a new line length while it streams.
        WriteReg(kLineLengthReg, L);
        SleepMs(20);
        StoreLineLength(L);
        return S_OK;
    }
    const HRESULT hr = WriteList({kStreamReg, 0, 0x0306, kSpeed[LevelOf(level)].multiplier,
                                  kLineLengthReg, L, P, 30, kStreamReg, kStreaming});
    if (hr < 0) return hr;
    StoreLineLength(L);
    return S_OK;
}

void CModel26::WriteFullWindow() {
    const uint8_t res = Resolution();
    const FullWindow& w = kWindow[RowOf(res)];
    const bool second = SecondVariant(), skip = Pipeline().SkipMode();
    // The second variant's firmware is told the resolution, whose width it sends.
    if (second) WriteRegReq(kReqResolution, 0, res);
    const uint16_t xStart = second ? w.xStart - 2 : w.xStart;
    const uint16_t xEnd = second ? w.xEnd + 2 : w.xEnd;
    const uint16_t width = second ? w.width + kSecondColumns : w.width;
    WriteList({kStreamReg, 0, kGroupHold, 0x0100, 0x0344, xStart, 0x0348, xEnd, 0x0346, w.yStart,
               0x034A, w.yEnd});
    WriteReg(0x3040, second ? static_cast<uint16_t>(w.skipMode + kSecondReadMode)
                     : skip ? w.skipMode
                            : w.binMode);
    if (!second) WriteReg(0x3016, RowOf(res) == 0 || skip ? kMode3016Skip : kMode3016Bin);
    WriteList({0x0400, 0, 0x0404, 16, 0x034C, width, 0x034E, w.height, 0x300A, w.frameLength,
               kGroupHold, 0});
}

FrameReadShape CModel26::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    const auto w = static_cast<uint32_t>(width);
    return {w == 4096 ? 0x10000u : 64 * w, w * static_cast<uint32_t>(height)};
}

HRESULT CModel26::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    HRESULT hr = WaitForSensorIdentity(kReadyWait, "StartCamera");
    if (hr < 0) return hr;
    const bool second = SecondVariant();
    WriteReg(kResetReg, 0x0100);
    SleepMs(100);
    if ((hr = second ? WriteList(kSetUpSecond) : WriteList(kSetUpFirst)) < 0) return hr;
    if ((hr = WriteReg(kStreamReg, 0)) < 0) return hr;
    WriteReg(kGroupHold, 0x0100);
    SleepMs(10);
    hr = second ? WriteList(kClockSecond) : WriteList(kClockFirst);
    if (!second && hr < 0) return hr;
    WriteReg(kGroupHold, 0);
    SleepMs(20);
    WriteFullWindow();
    WriteReg(0x301A, second ? 0x001E : 0x10DE);
    SleepMs(30);
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return WriteList(kStreamOn);
}

HRESULT CModel26::StopCamera() {
    const HRESULT hr = WriteReg(kResetReg, 0x0100);
    SleepMs(100);
    return hr;
}

HRESULT CModel26::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    if (on) {
        SetSpeedInternal(0);
        SetExposure(Pipeline().CurrentExposureTime(), 0);
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteFullWindow();
    SleepMs(100);
    const HRESULT hr = WriteReg(kStreamReg, kStreaming);
    SleepMs(100);
    return hr;
}

void CModel26::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    WriteReg(kStreamReg, 0);
    SleepMs(10);
    WriteFullWindow();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    WriteReg(kStreamReg, kStreaming);
    SleepMs(10);
    Pipeline().CallExpoProcTime();
}

}  // namespace vandrel
