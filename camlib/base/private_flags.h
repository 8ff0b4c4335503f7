#pragma once
// The library-wide switch word: log level bits and a few process-wide switches.
#include <atomic>
#include <cstdint>

namespace vandrel {

enum PrivateFlagBits : uint32_t {
    kFlagLogError = 0x100,
    kFlagLogDebug = 0x200,
    kFlagDefectDump = 0x400,
    kFlagIppAllowed = 0x2000,
    kFlagSimdAllowed = 0x4000,
    kFlagLogVerbose = 0x8000,
    kFlagDeviceTrace = 0x10000,
    kFlagWallClock = 0x20000,
    kFlagLogDetail = 0x40000,
    kFlagIgnoreStoredSettings = 0x80000,
};

// The four level bits, one of which is set for levels 1 to 4.
constexpr uint32_t kLevelBits = kFlagLogError | kFlagLogDebug | kFlagLogDetail | kFlagLogVerbose;

// Class masks: a line of a class is written when the word has any of its bits.
constexpr uint32_t kLogClassError = 0x48300;
constexpr uint32_t kLogClassDebug = 0x48200;
constexpr uint32_t kLogClassDetail = 0x48000;
constexpr uint32_t kLogClassVerbose = 0x8000;

// Read without a lock anywhere; the exports that change it are meant for set-up time.
extern std::atomic<uint32_t> g_privateFlags;

inline uint32_t PrivateFlags() { return g_privateFlags.load(std::memory_order_relaxed); }

// flags := value | (flags & ~mask); bits of value outside mask are set too.
inline void PutPrivateFlags(uint32_t value, uint32_t mask) {
    uint32_t old = g_privateFlags.load(std::memory_order_relaxed);
    while (!g_privateFlags.compare_exchange_weak(old, value | (old & ~mask), std::memory_order_relaxed)) {
    }
}

inline bool LogClassOn(uint32_t classMask) { return (PrivateFlags() & classMask) != 0; }

}  // namespace vandrel
