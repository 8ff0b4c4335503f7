/*
 * Overrides CCmos for the bridge chip: frame blocks go to the bridge assembler, the self check to
 * the challenge handshake, and legacy mode changes get a wait after the request. Bridges below
 * revision 2 wait for a fixed time; later ones are polled for the bulk stop instead.
 */
#include "usb/c2630.h"

#include "base/clock.h"
#include "base/log.h"
#include "usb/frame_assembly.h"
#include "usb/self_check.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint8_t kModeStopped = usbproto::kLegacyStopped;
constexpr uint32_t kFiniPauseMs = 150;

// Settling pause of bridges below revision 2 after a mode change (0 = yield).
uint32_t SettlePauseMs(uint8_t mode) {
    switch (mode) {
        case usbproto::kLegacyConfigured:
            return 20;
        case usbproto::kLegacyRun:
            return 10;
        case kModeStopped:
            return 150;
        default:
            return 0;
    }
}

}  // namespace

bool C2630::OnGrabPacket(FrameReadContext& ctx, uint32_t slot) {
    return AssembleBridgeBlock(ctx, ctx.lengths[slot], SlotData(slot));
}

HRESULT C2630::bCheckSelf() {
    return CheckSelfWithChallenge(*this);
}

uint8_t C2630::WaitBulkStop() {
    uint8_t stopped = 0;
    // Polling ends at the first answer of 1 or after 100 tries, so the value returned may be
    // something else.
    for (int i = 0; i < kBulkStopPolls && stopped != 1; ++i) stopped = bIsBulkStop();
    return stopped;
}

HRESULT C2630::bLegacyInit(uint8_t mode) {
    if (mode == usbproto::kLegacyStop || mode == usbproto::kLegacyOpen) return S_FALSE;
    VLOG_DEBUG("%s: %hhu", "bLegacyInit", mode);
    const HRESULT hr = CCmos::bLegacyInit(mode);
    // A failed request returns at once, without the wait.
    if (hr < 0) return hr;
    if (revision_ < 2)
        SleepMs(SettlePauseMs(mode));
    else if (mode == kModeStopped)
        WaitBulkStop();
    return S_OK;
}

HRESULT C2630::bLegacyFini() {
    VLOG_DEBUG("%s", "bLegacyFini");
    VenReq({kDirOut, usbproto::kReqLegacyFini, 0, 0}, nullptr, 0, nullptr);
    // The answer is unsigned, so it is never a failure code; 1 equals S_FALSE.
    if (revision_ > 1) return WaitBulkStop();
    SleepMs(kFiniPauseMs);
    return S_OK;
}

}  // namespace vandrel
