/*
 * Polls the camera with the self-check request, the pairing word as its value, until an answer
 * counts as ready. In both forms a failed request ends the check at once, an unready answer is
 * retried after 200 ms, and passing the time limit gives E_ACCESSDENIED. A ready camera gets 10 ms
 * to settle before the caller goes on.
 */
#include "usb/self_check.h"

#include <random>

#include "base/clock.h"
#include "base/log.h"
#include "usb/cusb.h"
#include "usb/pairing_word.h"
#include "usb/usb_protocol.h"

namespace vandrel {
namespace {

constexpr uint32_t kGiveUpMs = 2000;
constexpr uint32_t kPollPauseMs = 200;
constexpr uint32_t kSettleMs = 10;

}  // namespace

HRESULT CheckSelfPlain(CUsb& device) {
    const uint32_t start = ClockGetTime();
    for (;;) {
        // Tested before each request, so a request already under way can stretch the total beyond
        // the limit.
        if (ClockElapsed(start, ClockGetTime()) > kGiveUpMs) {
            VLOG_DEBUG("%s: fail", "bCheckSelf");
            return E_ACCESSDENIED;
        }
        uint8_t answer[usbproto::kSelfCheckLength] = {};
        uint32_t received = 0;
        const HRESULT hr = device.VenReq({kDirIn, usbproto::kReqSelfCheck, device.PairingWord(), 0},
                                         answer, sizeof answer, &received);
        if (hr < 0) return hr;
        if (received >= 1 && answer[0] == usbproto::kSelfCheckReady) break;
        SleepMs(kPollPauseMs);
    }
    SleepMs(kSettleMs);
    return S_OK;
}

HRESULT CheckSelfWithChallenge(CUsb& device) {
    std::mt19937 generator(RandomSeed());
    // Drawn once before the loop, so each retry repeats the same challenge.
    const auto challenge = static_cast<uint16_t>(generator() & 0xFFFF);
    const uint32_t start = ClockGetTime();
    for (;;) {
        if (ClockElapsed(start, ClockGetTime()) > kGiveUpMs) return E_ACCESSDENIED;
        uint8_t answer[usbproto::kSelfCheckBridgeLength] = {};
        uint32_t received = 0;
        const HRESULT hr =
            device.VenReq({kDirIn, usbproto::kReqSelfCheck, device.PairingWord(), challenge},
                          answer, sizeof answer, &received);
        if (hr < 0) return hr;
        // Only the length decides here; the four bytes themselves are not looked at.
        if (received == usbproto::kSelfCheckBridgeLength) break;
        SleepMs(kPollPauseMs);
    }
    SleepMs(kSettleMs);
    return S_OK;
}

}  // namespace vandrel
