#pragma once
// The per-open pairing word that masks register traffic. It is obfuscation
// agreed with the firmware, not a secret: it travels in clear in the self check.
#include <cstdint>

namespace vandrel {

// A 32-bit seed from the system random device.
uint32_t RandomSeed();

// A fresh word: MT19937 seeded from the system random device, first output,
// low 16 bits. With the device-trace flag set the word is 0 (plain registers).
uint16_t DrawPairingWord();

}  // namespace vandrel
