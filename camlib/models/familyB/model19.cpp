/*
 * Drives a sensor whose registers sit behind a page register, while the speed level goes out as a
 * vendor request instead of a register write. Exposure, gain and stop select page 0 themselves;
 * the readout write does not and relies on page 0 being left selected, as the start lists do.
 * Starting loads those lists, sets the readout and speed level, waits for the sensor to settle and
 * then sends the run request, whose result becomes the result of the start.
 */
#include "models/familyB/model19.h"

#include <algorithm>

#include "base/clock.h"
#include "models/familyB/family_b.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;
constexpr uint16_t kPage = 0xF0;

// Exposure divisors (line length in clocks of 24 MHz) by speed level 0, 1, 2.
constexpr uint32_t kDivisor[3] = {6704, 3352, 1676};
constexpr uint32_t kRowClock = 24;
constexpr uint64_t kMaxRows = 0xFFFF;

// Read mode (register 0x20) and horizontal blanking (0x05) by resolution.
struct Readout {
    uint16_t mode, blanking;
};
// With widths of 1280, 640 and 320, blanking plus width is 1668 in each row, which fits kDivisor
// having no resolution index.
constexpr Readout kReadout[3] = {{0, 388}, {12, 1028}, {48, 1348}};

// clang-format off
constexpr uint16_t kStart[] = {
    kPage, 0, 0x0D, 9, P, 50, 0x0D, 0x29, P, 50, 0x0D, 8, P, 100, 0x30, 0x400, 0x5F, 0,
    kPage, 1, 0x06, 0x10, 0x3A, 0x600, 0x9B, 0x1602, 0x4C, 1, 0x4D, 1,
    kPage, 0, 0xC8, 0x9F0B};
constexpr uint16_t kWindow[] = {kPage, 0, 0x01, 8, 0x03, 0x400, 0x04, 0x500};
// clang-format on
constexpr uint32_t kSettleMs = 400;

uint16_t GainCode(uint32_t x) {
    // A percent of 100 gives 44, or 0x2C, also the fallback outside 1..511. Larger values lose low
    // bits: 300 gives 132 and the code 0x80 + 66 = 0xC2, 600 gives 264 and 0x180 + 66 = 0x1C2.
    const uint32_t c = x * 44 / 100;
    if (c >= 1 && c <= 127) return static_cast<uint16_t>(c);
    if (c >= 128 && c <= 255) return static_cast<uint16_t>(0x80 + c / 2);
    if (c >= 256 && c <= 511) return static_cast<uint16_t>(0x180 + c / 4);
    return 0x2C;
}

}  // namespace

CModel19::CModel19(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyBConstantsOf(modelids::kModel19), identifier, info, settings,
                      pipeline) {}

HRESULT CModel19::SetExpoTimeInternal(uint32_t us) {
    // The row count goes out only if page 0 was selected; on another page 0x09 would be a
    // different register.
    const HRESULT hr = WriteReg(kPage, 0);
    if (hr < 0) return hr;
    const uint64_t D = kDivisor[std::min<uint16_t>(Pipeline().SpeedLevel(), 2)];
    // Rounded to the nearest row: 10000 us at level 0 is 240000 / 6704 = 35.8, so 36. The cap
    // keeps the cast to 16 bits from wrapping a long exposure into a short one.
    const uint64_t rows = std::min((uint64_t{us} * kRowClock + D / 2) / D, kMaxRows);
    return WriteReg(0x09, static_cast<uint16_t>(rows));
}

HRESULT CModel19::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t g = percent;
    // Two of the four gains are scaled up by fixed ratios: at 100 percent 0x2C gets the code for
    // 141 (62) and 0x2D the code for 138 (60), against 44 for the others.
    return WriteList({kPage, 0, 0x2B, GainCode(g), 0x2C, GainCode(g * 141 / 100), 0x2D,
                      GainCode(g * 138 / 100), 0x2E, GainCode(g)});
}

HRESULT CModel19::SetSpeedInternal(uint16_t level) {
    const auto value = static_cast<uint16_t>(std::min<uint16_t>(level, 2) + 1);
    return VenReq({kDirOut, kReqSpeed, value, 0}, nullptr, 0, nullptr);
}

FrameReadShape CModel19::FrameReadOf(int32_t width, int32_t height, const DeviceRect*) const {
    return {static_cast<uint32_t>(width) * 64, static_cast<uint32_t>(width * height)};
}

HRESULT CModel19::WriteReadout() {
    const Readout& r = kReadout[std::min<uint8_t>(Resolution(), 2)];
    WriteReg(0x20, r.mode);
    return WriteReg(0x05, r.blanking);
}

HRESULT CModel19::StartCamera(int32_t resolution) {
    Pipeline().InitPipeLineStep1(static_cast<uint8_t>(resolution));
    const HRESULT hr = WriteList(kStart);
    if (hr < 0) return hr;
    WriteList(kWindow);
    WriteReadout();
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    SleepMs(kSettleMs);
    return bLegacyInit(usbproto::kLegacyRun);
}

HRESULT CModel19::StopCamera() {
    // 0x0D is written on page 0 in kStart too, so that page has to be selected first.
    WriteReg(kPage, 0);
    return WriteReg(0x0D, 1);
}

HRESULT CModel19::StillCapture(int32_t resolution, uint8_t, uint8_t) {
    // The sensor reads the resolution's whole window only once told its
    // read mode: a still of another resolution needs it, and so does the
    // video after it.
    Pipeline().SetResolutionIndex(static_cast<uint8_t>(resolution));
    return WriteReadout();
}

}  // namespace vandrel
