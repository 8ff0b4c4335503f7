/*
 * Programs the sensor over register writes for two hardware variants that differ in clock, line
 * length table, start lists and window. The speed level picks a line length, and the exposure time
 * is then turned into a row count by dividing by it, so a change of speed, resolution or skip mode
 * has to be followed by a new exposure. Start, still capture and the bin/skip switch share the
 * same window and speed steps and read resolution and skip mode from the pipeline, which must hold
 * the new values first.
 */
#include "models/familyA/model01.h"

#include <algorithm>
#include <cmath>

#include "base/clock.h"
#include "base/log.h"
#include "models/driver/gain_codes.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

// Stands where a register address would in the lists below, so that pair makes a pause instead of
// a write.
constexpr uint16_t P = kListPause;

// clang-format off
constexpr uint16_t kInitA[] = {0x0112, 0x0C0C, 0x301A, 0x0010, 0x3064, 0x0805, 0x31AE, 0x0301};
constexpr uint16_t kInitB[] = {0x0100, 0x0000, 0x31C6, 0x8006, 0x0112, 0x0C0C, 0x31C0, 0x06DB,
                               0x3140, 0x2214, 0x304A, 0x0010, P, 30};
constexpr uint16_t kPllUsb3[] = {0x0300, 4, 0x0302, 1, 0x0308, 8, 0x030A, 1, 0x0304, 6, 0x0306, 0x73};
constexpr uint16_t kPllUsb2[] = {0x0300, 8, 0x0302, 2, 0x0308, 8, 0x030A, 4, 0x0304, 4, 0x0306, 0x80};
constexpr uint16_t kPllB[] = {0x0300, 4, 0x0302, 1, 0x0308, 12, 0x030A, 1, 0x0304, 8, 0x0306, 0x42};
constexpr uint16_t kRestart[] = {0x0100, 0x0000, P, 10, 0x0100, 0x0100, P, 10};
// clang-format on

constexpr uint16_t kIdentityReg = 0x0000;
constexpr uint8_t kIdentityHigh = 0x2E;
constexpr uint32_t kIdentityPollMs = 50;

// Line length units that pass per µs, the A value serving both USB links. kRowOffset is in the
// same units and comes off before the division into rows.
constexpr double kClockA = 95.83;
constexpr double kClockB = 99.0;
constexpr double kRowOffset = 1340.0;

// Line length by link, speed level 0..3 and column: resolution 0, resolution
// 1, resolution 2 binned, resolution 2 skipped. Rows differ for the variants
// only where given twice.
struct SpeedRow {
    uint16_t res0, res1, res2Bin, res2Skip;
};
constexpr SpeedRow kSpeedUsb2[4] = {{15000, 8700, 8700, 7200},
                                    {13200, 7800, 7800, 6300},
                                    {12300, 6900, 6900, 5400},
                                    {11400, 6000, 6000, 4500}};
constexpr SpeedRow kSpeedUsb3A[4] = {{5700, 3600, 3300, 2400},
                                     {5100, 3000, 3000, 2100},
                                     {4800, 2700, 2400, 1950},
                                     {4500, 2400, 2400, 1800}};
// Differs from the A table only in the resolution 2 columns, at levels 2 and 3.
constexpr SpeedRow kSpeedUsb3B[4] = {{5700, 3600, 3300, 2400},
                                     {5100, 3000, 3000, 2100},
                                     {4800, 2700, 2700, 1800},
                                     {4500, 2400, 2400, 1500}};
constexpr uint16_t kSpeedDefault = 4500;

// Readout window of the A variant by resolution; the B variant starts two
// columns earlier and ends two columns earlier, and is written 4 columns wider.
struct Window {
    uint16_t xStart, xEnd, yEnd, width, height, modeBin, modeSkip, frameLength;
};
constexpr Window kWindows[3] = {
    {288, 4383, 3317, 4096, 3286, 0x241, 0x241, 3432},
    {288, 4381, 3317, 2048, 1644, 0x6C3, 0x2C3, 1844},
    {288, 4377, 3313, 1024, 822, 0x7C7, 0x3C7, 1000},
};

uint16_t GainCode(uint32_t x) {
    return MultiplierGainCode(x, 4, 0x007F);
}

}  // namespace

CModel01::CModel01(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : FamilyADevice(modelids::kModel01, identifier, info, settings, pipeline) {}

bool CModel01::VariantB() const {
    return modelids::IsModel01VariantB(ProductId());
}

uint8_t CModel01::QueryVariant() const {
    return VariantB() ? 1 : 0;
}

uint16_t CModel01::StreamingResetValue() const {
    return VariantB() ? 30 : 0x10DE;
}

// For variant A, 85000 µs at line length 4500 gives (95.83 * 85000 - 1340) / 4500, cut to 1809
// rows. Times too short to cover the offset, such as 10 µs, give zero rows. The division uses the
// unstretched lineLength_, so one long exposure does not carry its stretch into the next.
HRESULT CModel01::SetExposure(uint32_t us) {
    const double k = VariantB() ? kClockB : kClockA;
    const double rows = std::trunc((k * us - kRowOffset) / lineLength_);
    const StretchedRows s = StretchRows(rows > 0 ? static_cast<uint64_t>(rows) : 0, lineLength_);
    // 0x300C is written only when the stretch changes, and the cached value follows only a
    // successful write, so a failed one is tried again at the next exposure.
    if (s.lineLength != sensorLineLength_) {
        const HRESULT hr = WriteReg(0x300C, static_cast<uint16_t>(s.lineLength));
        if (hr < 0) return hr;
        sensorLineLength_ = s.lineLength;
    }
    return WriteReg(0x3012, static_cast<uint16_t>(s.rows));
}

HRESULT CModel01::SetExpoTimeInternal(uint32_t us) {
    return SetExposure(us);
}

// Blue and red are raised against green before the common factor of 1.05, with integer division at
// each step: 100 percent gives green 105, blue 120 and red 165.
HRESULT CModel01::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t a = percent;
    const uint32_t green = a * 105 / 100;
    const uint32_t blue = (a * 115 / 100) * 105 / 100;
    const uint32_t red = (a * 158 / 100) * 105 / 100;
    return WriteList({0x0104, 0x0100, 0x3056, GainCode(green), 0x3058, GainCode(blue), 0x305A,
                      GainCode(red), 0x305C, GainCode(green), 0x0104, 0});
}

// A level above 3 or a resolution above 2 falls back to 4500. The write puts the plain line length
// in the sensor and so removes the stretch of a long exposure; the row count in 0x3012 fits again
// only after SetExposure has run. On a failed write both cached lengths keep their old values.
HRESULT CModel01::SetSpeedInternal(uint16_t level) {
    const uint8_t res = Resolution();
    uint16_t L = kSpeedDefault;
    if (level <= 3 && res <= 2) {
        const SpeedRow& row = IsUsb2()     ? kSpeedUsb2[level]
                              : VariantB() ? kSpeedUsb3B[level]
                                           : kSpeedUsb3A[level];
        const bool skip = Pipeline().SkipMode();
        L = res == 0 ? row.res0 : res == 1 ? row.res1 : skip ? row.res2Skip : row.res2Bin;
    }
    const HRESULT hr = WriteReg(0x300C, L);
    if (hr < 0) return hr;
    SleepMs(20);
    lineLength_ = sensorLineLength_ = L;
    return S_OK;
}

// Transfers scale with the width: 4096 columns give 131072 bytes, the transfer size in the model's
// constants, and 2048 columns give 65536.
FrameReadShape CModel01::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    return {static_cast<uint32_t>(32 * width), static_cast<uint32_t>(width * height)};
}

// Leaves 0x0100 at 0, so StartCamera and SetBinSkipInternal write 0x0100 to that register
// afterwards.
HRESULT CModel01::WriteWindow() {
    const Window& w = kWindows[std::min<uint8_t>(Resolution(), 2)];
    const uint16_t mode = Pipeline().SkipMode() ? w.modeSkip : w.modeBin;
    uint16_t xStart = w.xStart, xEnd = w.xEnd, width = w.width;
    if (VariantB()) {
        // The camera crops the sensor's wider lines to the width it is told.
        const uint16_t lineWidth = static_cast<uint16_t>((w.width + 4) / 4 - 3);
        const uint16_t mask = MaskWord();
        // Goes out before the sensor's window, and a failure leaves that window untouched. A width
        // of 4096 is sent as 4100 / 4 - 3 = 1022, with index and value both XORed with the mask
        // word.
        const HRESULT hr = WriteRegReq(kReqLineWidth, 0 ^ mask, lineWidth ^ mask);
        if (hr < 0) return hr;
        SleepMs(30);
        // At resolution 0 this gives columns 286 to 4385, which is 4100, where variant A reads 288
        // to 4383, which is 4096.
        xStart = w.xStart - 2;
        xEnd = static_cast<uint16_t>(w.xEnd - 2 + 4);
        width = static_cast<uint16_t>(w.width + 4);
    }
    return WriteList({0x0100, 0,     0x0104, 0x0100,   0x0344, xStart, 0x0348, xEnd,
                      0x0346, 32,    0x034A, w.yEnd,   0x0400, 0,      0x0404, 16,
                      0x034C, width, 0x034E, w.height, 0x3040, mode,   0x300A, w.frameLength,
                      0x0104, 0});
}

// A failed read and a wrong id both count as not ready yet, and only the high byte is compared.
// The time is checked after the read, so the sensor is asked at least once, then about every 50 ms
// until 3000 ms have passed.
HRESULT CModel01::WaitForSensor() {
    const uint32_t start = ClockGetTime();
    for (;;) {
        uint16_t id = 0;
        if (ReadReg(kIdentityReg, &id) >= 0 && (id >> 8) == kIdentityHigh) return S_OK;
        if (ClockElapsed(start, ClockGetTime()) >= kIdentityGiveUpMs) {
            VLOG_ERROR("%s: sensor id = 0x%04hx", "StartCamera", id);
            return VANDRELCAM_E_GEN_FAILURE;
        }
        SleepMs(kIdentityPollMs);
    }
}

HRESULT CModel01::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    const bool b = VariantB();
    HRESULT hr;
    // Variant B gets the run request before the first identity read; variant A is polled straight
    // away.
    if (b) {
        if ((hr = bLegacyInit(usbproto::kLegacyRun)) < 0) return hr;
        SleepMs(30);
    }
    if ((hr = WaitForSensor()) < 0) return hr;
    if ((hr = WriteReg(0x0103, 0x0100)) < 0) return hr;
    SleepMs(30);
    if ((hr = b ? WriteList(kInitB) : WriteList(kInitA)) < 0) return hr;
    if ((hr = WriteReg(0x0100, 0)) < 0) return hr;
    if ((hr = WriteReg(0x0104, 0x0100)) < 0) return hr;
    hr = b ? WriteList(kPllB) : IsUsb2() ? WriteList(kPllUsb2) : WriteList(kPllUsb3);
    if (hr < 0) return hr;
    SleepMs(5);
    if ((hr = WriteReg(0x0104, 0)) < 0) return hr;
    SleepMs(20);
    if ((hr = WriteWindow()) < 0) return hr;
    if ((hr = WriteReg(0x301A, StreamingResetValue())) < 0) return hr;
    SleepMs(30);
    // Comes after the window and before the restart list, so the line length for this resolution
    // is in place when 0x0100 is set again.
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    return WriteList(kRestart);
}

// The result of the stop request is dropped; the caller gets that of the register write.
HRESULT CModel01::StopCamera() {
    bLegacyInit(usbproto::kLegacyStop);
    SleepMs(10);
    const HRESULT hr = WriteReg(0x0100, 0);
    SleepMs(20);
    return hr;
}

HRESULT CModel01::StillCapture(int32_t resolution, uint8_t on, uint8_t) {
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    SleepMs(10);
    // The direct call to SetSpeedInternal leaves the pipeline's own speed level alone, which is
    // what the off branch restores. Exposure follows because level 0 has a different line length,
    // and the same time then needs another row count.
    if (on) {
        SetSpeedInternal(0);
        SetExposure(Pipeline().CurrentExposureTime());
    } else {
        Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    }
    WriteWindow();
    SleepMs(100);
    const HRESULT hr = WriteReg(0x301A, StreamingResetValue());
    SleepMs(100);
    return hr;
}

// The argument is ignored and the mode comes from Pipeline().SkipMode(). Speed is set again
// because the line length at resolution 2 depends on skipping, and the exposure call comes last
// because it needs that length.
void CModel01::SetBinSkipInternal(int32_t) {
    Pipeline().ReloadDefectsForRes();
    WriteReg(0x0100, 0);
    WriteWindow();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    WriteReg(0x0100, 0x0100);
    Pipeline().CallExpoProcTime();
}

}  // namespace vandrel
