#include "control/black_balance_limits.h"

#include "pipeline/pixel_formats.h"
#include "pipeline/pl_switch.h"

namespace vandrel {

uint32_t BlackBalanceLimit(const PlOwner& owner) {
    // The largest sample value of the data: an offset of 2^bits would clear
    // every sample, and the byte path cannot even hold 256.
    const uint8_t modelBits = owner.model ? owner.model->sensorBits : 8;
    if (modelBits <= 8 || PixelFormatBits(owner.pixelFormat) <= 8) return 255;
    switch (modelBits) {
        case 10:
            return 1023;
        case 11:
            return 2047;
        case 12:
            return 4095;
        case 14:
            return 16383;
        default:
            return 65535;
    }
}

HRESULT PutBlackBalance(PlOwner& owner, const uint16_t offsets[3]) {
    if (!offsets) return E_POINTER;
    if (owner.model && owner.model->IsMono() &&
        (offsets[0] != offsets[1] || offsets[1] != offsets[2]))
        return E_INVALIDARG;
    const uint32_t limit = BlackBalanceLimit(owner);
    for (int c = 0; c < 3; ++c)
        if (offsets[c] > limit) return E_INVALIDARG;
    return PL_SetBlackBalance(owner, offsets);
}

}  // namespace vandrel
