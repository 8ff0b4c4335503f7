/*
 * Picks the starting white-balance gains, with the red default deciding whether there are any to
 * set.
 */
#include "isp/balance/init_wb_gain.h"

namespace vandrel {

bool SetInitWbGain(const int32_t defaultWbGain[3], bool useModelWbGain, int32_t initWbGain[3]) {
    if (defaultWbGain[0] <= 0) return false;
    for (int c = 0; c < 3; ++c) initWbGain[c] = useModelWbGain ? defaultWbGain[c] : 256;
    return true;
}

}  // namespace vandrel
