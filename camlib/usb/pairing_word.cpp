#include "usb/pairing_word.h"

#include <exception>
#include <random>

#include "base/clock.h"
#include "base/private_flags.h"

namespace vandrel {

uint32_t RandomSeed() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception&) {
        // No entropy source: the word only has to differ between opens.
        return ClockGetTime() ^ (CurrentThreadId() << 16);
    }
}

uint16_t DrawPairingWord() {
    if (PrivateFlags() & kFlagDeviceTrace) return 0;
    std::mt19937 generator(RandomSeed());
    return static_cast<uint16_t>(generator() & 0xFFFF);
}

}  // namespace vandrel
