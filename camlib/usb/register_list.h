#pragma once
// Register-pair lists: (register, value) u16 pairs written in order, where
// register 0xFFFF is a pause of value milliseconds (0 = yield once). The
// length of a list counts u16 words, two per pair; a lone trailing word is
// ignored. The first failing write ends the list and is its result.
#include <cstdint>

#include "base/clock.h"
#include "vandrelcam.h"

namespace vandrel {

constexpr uint16_t kListPause = 0xFFFF;

template <class WritePair>
HRESULT WriteRegisterPairs(const uint16_t* list, uint32_t words, WritePair write) {
    if (!list) return words ? E_POINTER : S_OK;
    for (uint32_t i = 0; i + 1 < words; i += 2) {
        const uint16_t reg = list[i];
        const uint16_t value = list[i + 1];
        if (reg == kListPause) {
            SleepMs(value);
            continue;
        }
        const HRESULT hr = write(reg, value);
        if (hr < 0) return hr;
    }
    return S_OK;
}

}  // namespace vandrel
