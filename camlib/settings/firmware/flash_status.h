#pragma once
// Waits for a camera's flash to become idle. Every wait is bounded: a camera
// that keeps answering busy (or an error) ends the wait with 0x8001011F
// instead of holding the caller for ever.
#include <cstdint>
#include <functional>

#include "settings/firmware/update_port.h"

namespace vandrel {

// How the flash routines pause (tests pass a recorder).
using PauseFn = void (*)(uint32_t ms);

// Poll period and bound of the wait after a block write: as long as the
// network camera's flash time-out (3000 ms).
constexpr uint32_t kBlockPollMs = 10;
constexpr uint32_t kBlockPollLimitMs = 3000;

// Polls the flash status every 10 ms until it answers 0 (idle): 0, or
// 0x8001011F after 3000 ms of other answers.
HRESULT WaitFlashIdle(UpdatePort& port, PauseFn pause);

// The network camera's flash commands (area 0xFF = the camera's own
// firmware flash): the command word, answer HRESULT.
constexpr uint32_t kNetFlashBusyTest = 0xFF000003;
constexpr uint32_t kNetFlashReadPage = 0xFF000004;
constexpr uint32_t kNetFlashWritePage = 0xFF000005;
constexpr uint32_t kNetFlashErase = 0xFF000006;
constexpr uint32_t kNetFlashTimeout = 0x54;
using FlashCommand = std::function<HRESULT(uint32_t command)>;

// Round period of the network erase wait, and its bound for answers that
// are neither idle nor a time-out (a whole firmware flash erases in seconds).
constexpr uint32_t kEraseRoundMs = 100;
constexpr uint32_t kEraseLimitMs = 120000;

// The network erase: the erase command (its failure is answered), then
// rounds 100 ms apart of the time-out value read and the busy test. Idle
// answers 0; time-out answers that last longer than the time-out value, or
// any answers other than idle that last longer than 120 s, answer 0x8001011F.
HRESULT EraseNetworkFlash(const FlashCommand& command, PauseFn pause);

}  // namespace vandrel
