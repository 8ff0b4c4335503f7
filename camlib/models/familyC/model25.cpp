/*
 * Runs a sensor with one fixed window and frame size, whatever resolution or region is asked for.
 * The speed level selects the horizontal blanking, and the exposure derives its row count from the
 * pipeline's level at the time of the call, so a count written earlier does not follow a speed
 * change. Starting stops early if the register list fails; otherwise it applies the speed level,
 * waits and sends the run request.
 */
#include "models/familyC/model25.h"

#include <algorithm>

#include "base/clock.h"
#include "models/familyC/family_c.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint16_t P = kListPause;

// clang-format off
constexpr uint16_t kStart[] = {0x0D, 1, P, 300, 0x0D, 0, 0x29, 1, 0x3F, 0, 0x40, 6, 0x4A, 0x60,
                               0x4E, 12, 0x5F, 0, 0x01, 12, 0x02, 20, 0x03, 1023, 0x04, 1279,
                               0x05, 48, 0x06, 40, 0x20, 0x9104};
// clang-format on

// Exposure rows: 24 MHz over the line length of the speed level (its
// blanking): level 1 the short line, every other level the long one.
constexpr uint64_t kRowClock = 24;
constexpr uint64_t kShortLine = 1553;
constexpr uint64_t kLongLine = 2977;
// The two blankings differ by 1424, just as the two line lengths do, so a change to one pair needs
// the same change in the other.
constexpr uint16_t kLongBlanking = 1472;
constexpr uint16_t kShortBlanking = 48;
constexpr uint64_t kMaxRows = 0xFFFF;
constexpr uint32_t kStartSettleMs = 50;

}  // namespace

CModel25::CModel25(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CmosModelDevice(*FamilyCConstantsOf(modelids::kModel25), identifier, info, settings,
                      pipeline) {}

HRESULT CModel25::SetExpoTimeInternal(uint32_t us) {
    const uint64_t line = Pipeline().SpeedLevel() == 1 ? kShortLine : kLongLine;
    // Rounds to the nearest row and caps at the 16 bits of the register: 10000 us on the long line
    // is 240000 / 2977 = 80.6, so 81.
    const uint64_t rows = std::min((kRowClock * us + line / 2) / line, kMaxRows);
    return WriteReg(0x09, static_cast<uint16_t>(rows));
}

HRESULT CModel25::SetExpoAGainInternal(uint16_t percent) {
    const uint32_t c = percent / 5u;
    // Codes above 31 move in steps of two: 100 percent gives 20 as it is, 200 gives 40 and so 0x40
    // + 20 = 0x54.
    return WriteReg(0x35, static_cast<uint16_t>(c <= 31 ? c : 0x40 + c / 2));
}

HRESULT CModel25::SetSpeedInternal(uint16_t level) {
    SetClockSelect(0);
    return WriteReg(0x05, level == 0 ? kLongBlanking : kShortBlanking);
}

FrameReadShape CModel25::FrameReadOf(int32_t, int32_t, const DeviceRect*) const {
    return {Constants().transferBytes, kFrameBytes};
}

HRESULT CModel25::StartCamera(int32_t) {
    Pipeline().InitPipeLineStep1(0);
    const HRESULT hr = WriteList(kStart);
    if (hr < 0) return hr;
    Pipeline().SetSpeed(Pipeline().SpeedLevel(), true);
    SleepMs(kStartSettleMs);
    bLegacyInit(usbproto::kLegacyRun);
    return S_OK;
}

HRESULT CModel25::StopCamera() {
    return WriteReg(0x00, 3);
}

}  // namespace vandrel
