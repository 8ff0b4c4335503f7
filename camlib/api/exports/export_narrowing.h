#pragma once
// The argument rules of the exports that change a value before the call.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

// A blinking LED (state 2) blinks no faster than every 500 ms.
constexpr uint16_t LedPeriod(uint16_t state, uint16_t period) {
    return state == 2 && period < 500 ? 500 : period;
}

// The host reaches the user part of the flash only: actions below 0x1000000,
// handed on with the user mark 0x2000000. False for any other action.
constexpr bool UserFlashAction(uint32_t action, uint32_t& userAction) {
    if (action >= 0x1000000u) return false;
    userAction = action | 0x2000000u;
    return true;
}

// The guide port's answer (1 while a pulse runs) as the export's: S_OK while
// a pulse runs, S_FALSE when none does.
constexpr HRESULT GuideStateAnswer(int running) {
    return running ? S_OK : S_FALSE;
}

}  // namespace vandrel
