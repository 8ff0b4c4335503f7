/*
 * Polls a camera's flash until it is idle, by status query after a block write and by command
 * words for a network erase, with both waits counted in pauses rather than clock time.
 */
#include "settings/firmware/flash_status.h"

#include "base/log.h"

namespace vandrel {

HRESULT WaitFlashIdle(UpdatePort& port, PauseFn pause) {
    // Gives 300 polls, 10 ms apart; an error answer counts as busy.
    for (uint32_t waited = 0; waited < kBlockPollLimitMs; waited += kBlockPollMs) {
        if (port.QueryFlashStatus() == S_OK) return S_OK;
        pause(kBlockPollMs);
    }
    VLOG_ERROR("%s: flash still busy after %u ms", "WriteFlashBlockVerify", kBlockPollLimitMs);
    return RPC_E_TIMEOUT;
}

HRESULT EraseNetworkFlash(const FlashCommand& command, PauseFn pause) {
    const HRESULT erase = command(kNetFlashErase);
    if (erase < 0) return erase;
    // Time is counted in rounds, so the bound holds however long a request takes.
    uint32_t elapsed = 0;
    bool timingOut = false;
    uint32_t timeoutSince = 0;
    for (;;) {
        const HRESULT limit = command(kNetFlashTimeout);
        const HRESULT status = command(kNetFlashBusyTest);
        if (status == S_OK) return S_OK;
        // With a limit of 3000 and time-out answers from 0 on, the wait ends at 3100, the first
        // round past the limit. A limit of 0 or below leaves only the 120 s bound.
        if (status == RPC_E_TIMEOUT) {
            if (!timingOut) {
                timingOut = true;
                timeoutSince = elapsed;
            } else if (limit > 0 && elapsed - timeoutSince > static_cast<uint32_t>(limit)) {
                return RPC_E_TIMEOUT;
            }
        }
        if (elapsed >= kEraseLimitMs) {
            VLOG_ERROR("%s: flash not idle after %u ms", "PollFlashStatus", kEraseLimitMs);
            return RPC_E_TIMEOUT;
        }
        pause(kEraseRoundMs);
        elapsed += kEraseRoundMs;
    }
}

}  // namespace vandrel
