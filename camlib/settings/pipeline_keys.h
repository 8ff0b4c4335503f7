#pragma once
// Pipeline keys written by setters and one-shot results rather than by the
// whole-pipeline save: level range, automatic-exposure maximum, black balance.
#include <array>
#include <cstdint>
#include <optional>

namespace vandrel {

class Implcfg;

// ---- Level range (models that keep it in the camera) ----
struct LevelRangeSetting {
    uint16_t mode = 0;  // 2 or 65534 (the 16-bit form of -2), else 0
    std::array<uint8_t, 4> low = {0, 0, 0, 0};
    std::array<uint8_t, 4> high = {255, 255, 255, 255};
    bool IsIdentity() const;
};

// "LevelRangeLow" and "LevelRangeHigh" as the four bytes packed, channel 0 in
// the lowest byte, written as signed 32-bit values (four bytes 255 give -1).
void SaveLevelRangeKeys(Implcfg& cfg, const uint8_t (&low)[4], const uint8_t (&high)[4]);
// The level-range setter's write: the mode, then the packed values.
void SaveLevelRangeSetting(Implcfg& cfg, uint16_t mode, const uint8_t (&low)[4],
                           const uint8_t (&high)[4]);
// The one-shot automatic level range result: acts only on the first call after
// the caller has reset `calls` to 0 for a new one-shot; writes mode 0 and the
// values. True when it wrote.
bool SaveLevelRange(Implcfg& cfg, uint32_t& calls, const uint8_t (&low)[4],
                    const uint8_t (&high)[4]);
// What the second start step applies; logs it when it is not the identity.
LevelRangeSetting LoadLevelRange(const Implcfg& cfg);

// ---- Automatic-exposure maximum ----
struct AeMaximum {
    std::optional<uint32_t> time;  // µs, taken from 10000 to 5000000
    std::optional<uint16_t> gain;  // taken from 100 to 5000, models with a gain range
};
AeMaximum LoadAeMaximum(const Implcfg& cfg, bool hasGainRange);
void SaveAeMaximum(Implcfg& cfg, uint32_t time, uint16_t gain);

// ---- Black balance per pixel format ----
// Monochrome models keep only "BBG%u" (from the green offset).
void SaveBlackBalanceKeys(Implcfg& cfg, bool monochrome, const std::array<uint16_t, 3>& offsets,
                          uint32_t pixelFormat);
// Each offset clamped to the format's largest sample (255 up to 8 bits, else
// 2^bitDepth - 1), absent 0; monochrome models read "BBG%u" into all three.
std::array<uint16_t, 3> LoadBlackBalance(const Implcfg& cfg, bool monochrome, uint32_t pixelFormat,
                                         uint32_t bitDepth);

}  // namespace vandrel
