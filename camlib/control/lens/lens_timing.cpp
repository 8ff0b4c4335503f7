/*
 * Gives lens code its default clock and sleeps by forwarding to the base clock functions.
 */
#include "base/clock.h"
#include "control/lens/lens_link.h"

namespace vandrel::lens {

void LensTiming::SleepMs(uint32_t ms) {
    vandrel::SleepMs(ms);
}

uint32_t LensTiming::NowMs() {
    return ClockGetTime();
}

LensTiming& SystemLensTiming() {
    static LensTiming timing;
    return timing;
}

}  // namespace vandrel::lens
