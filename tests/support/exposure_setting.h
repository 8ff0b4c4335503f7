#pragma once
// One exposure setting through the C interface as the exposure tables of the
// USB and the network cameras make it: the time, the gain or the light
// frequency, with the value read back after it.
#include <gtest/gtest.h>

#include <cstdint>

#include "vandrelcam.h"

namespace vandrel::test {

enum class ExposureSetting { kTime, kGain, kLight };

inline const char* NameOf(ExposureSetting what) {
    switch (what) {
        case ExposureSetting::kTime:
            return "time";
        case ExposureSetting::kGain:
            return "gain";
        case ExposureSetting::kLight:
            return "light";
    }
    return "?";
}

// Sets `value`; `readBack` gets the time or gain read back, or the light mode.
inline HRESULT ApplyExposureSetting(HVandrelcam h, ExposureSetting what, uint32_t value,
                                    uint32_t& readBack) {
    HRESULT hr = E_FAIL;
    switch (what) {
        case ExposureSetting::kTime:
            hr = Vandrelcam_put_ExpoTime(h, value);
            EXPECT_EQ(Vandrelcam_get_ExpoTime(h, &readBack), S_OK);
            break;
        case ExposureSetting::kGain: {
            hr = Vandrelcam_put_ExpoAGain(h, static_cast<unsigned short>(value));
            unsigned short gain = 0;
            EXPECT_EQ(Vandrelcam_get_ExpoAGain(h, &gain), S_OK);
            readBack = gain;
            break;
        }
        case ExposureSetting::kLight: {
            hr = Vandrelcam_put_HZ(h, static_cast<int>(value));
            int mode = -1;
            EXPECT_EQ(Vandrelcam_get_HZ(h, &mode), S_OK);
            readBack = static_cast<uint32_t>(mode);
            break;
        }
    }
    return hr;
}

}  // namespace vandrel::test
