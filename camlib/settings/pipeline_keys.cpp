/*
 * Converts level range, automatic-exposure maximum and black balance between their in-memory form
 * and configuration keys. Savers write what they are given, while loaders check or limit what they
 * read, so a stored value outside its range is dealt with on loading. Four channel bytes travel as
 * one packed integer, and black balance has its own keys for each pixel format. The only state
 * carried between calls is the one-shot counter, which the caller owns.
 */
#include "settings/pipeline_keys.h"

#include "base/log.h"
#include "settings/implcfg.h"
#include "settings/settings_keys.h"

namespace vandrel {
namespace {

// Each byte is widened to unsigned before its shift, since a byte of 128 or more shifted by 24
// would overflow an int. {1, 2, 3, 4} gives 0x04030201, that is 67305985.
int32_t Pack(const uint8_t (&bytes)[4]) {
    const uint32_t packed = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                            uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    return static_cast<int32_t>(packed);
}

// Undoes Pack: each cast keeps the low 8 bits, so element 0 is again the lowest byte.
std::array<uint8_t, 4> Unpack(uint32_t packed) {
    return {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
            static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24)};
}

uint16_t LargestSample(uint32_t bitDepth) {
    if (bitDepth <= 8) return 255;
    // Also keeps the shift below within the width of the type and its result within 16 bits; a
    // depth of 12 gives 4095.
    if (bitDepth >= 16) return 65535;
    return static_cast<uint16_t>((1u << bitDepth) - 1);
}

}  // namespace

// Looks at the limits alone: a setting with mode 2 and full range still counts as the identity, so
// LoadLevelRange does not log it.
bool LevelRangeSetting::IsIdentity() const {
    for (int i = 0; i < 4; ++i) {
        if (low[i] != 0 || high[i] != 255) return false;
    }
    return true;
}

void SaveLevelRangeKeys(Implcfg& cfg, const uint8_t (&low)[4], const uint8_t (&high)[4]) {
    cfg.putInt<int32_t>(keys::kLevelRangeLow, Pack(low));
    cfg.putInt<int32_t>(keys::kLevelRangeHigh, Pack(high));
}

void SaveLevelRangeSetting(Implcfg& cfg, uint16_t mode, const uint8_t (&low)[4],
                           const uint8_t (&high)[4]) {
    cfg.putInt<uint16_t>(keys::kLevelRange, mode);
    SaveLevelRangeKeys(cfg, low, high);
}

bool SaveLevelRange(Implcfg& cfg, uint32_t& calls, const uint8_t (&low)[4],
                    const uint8_t (&high)[4]) {
    // The counter rises on each call, also on those that write nothing, so later results of the
    // same one-shot are dropped until the caller sets it back to 0.
    if (++calls != 1) return false;
    VLOG_DEBUG("%s: low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)", "SaveLevelRange",
               static_cast<unsigned short>(low[0]), static_cast<unsigned short>(low[1]),
               static_cast<unsigned short>(low[2]), static_cast<unsigned short>(low[3]),
               static_cast<unsigned short>(high[0]), static_cast<unsigned short>(high[1]),
               static_cast<unsigned short>(high[2]), static_cast<unsigned short>(high[3]));
    SaveLevelRangeSetting(cfg, 0, low, high);
    return true;
}

LevelRangeSetting LoadLevelRange(const Implcfg& cfg) {
    LevelRangeSetting setting;
    const uint16_t mode = cfg.getInt<uint16_t>(keys::kLevelRange, 0, 0, 65535);
    // A mode other than these two, such as 1, falls back to 0 while the limits are still taken.
    setting.mode = (mode == 2 || mode == 65534) ? mode : 0;
    setting.low = Unpack(cfg.getInt<uint32_t>(keys::kLevelRangeLow, 0, 0, UINT32_MAX));
    // The default has all 32 bits set, which unpacks to 255 in each channel; with 0 as the default
    // for the low side, absent keys give the identity.
    setting.high = Unpack(cfg.getInt<uint32_t>(keys::kLevelRangeHigh, UINT32_MAX, 0, UINT32_MAX));
    if (!setting.IsIdentity()) {
        VLOG_DEBUG("%s: levelrange = %hu, low = (%hu, %hu, %hu, %hu), high = (%hu, %hu, %hu, %hu)",
                   "InitPipeLineStep2", setting.mode, static_cast<unsigned short>(setting.low[0]),
                   static_cast<unsigned short>(setting.low[1]),
                   static_cast<unsigned short>(setting.low[2]),
                   static_cast<unsigned short>(setting.low[3]),
                   static_cast<unsigned short>(setting.high[0]),
                   static_cast<unsigned short>(setting.high[1]),
                   static_cast<unsigned short>(setting.high[2]),
                   static_cast<unsigned short>(setting.high[3]));
    }
    return setting;
}

AeMaximum LoadAeMaximum(const Implcfg& cfg, bool hasGainRange) {
    AeMaximum maximum;
    // Looked up without a default, so an absent or out-of-range value leaves the field empty and
    // the caller can tell that no maximum was stored. A time of 9999 is dropped, not raised to
    // 10000.
    const auto time = cfg.findInt<uint32_t>(keys::kAeMaxTime);
    if (time && *time >= 10000 && *time <= 5000000) maximum.time = *time;
    if (hasGainRange) {
        const auto gain = cfg.findInt<uint16_t>(keys::kAeMaxGain);
        if (gain && *gain >= 100 && *gain <= 5000) maximum.gain = *gain;
    }
    return maximum;
}

// Writes both values without a range check or a test for a gain range; LoadAeMaximum applies those
// conditions.
void SaveAeMaximum(Implcfg& cfg, uint32_t time, uint16_t gain) {
    cfg.putInt<uint32_t>(keys::kAeMaxTime, time);
    cfg.putInt<uint16_t>(keys::kAeMaxGain, gain);
}

void SaveBlackBalanceKeys(Implcfg& cfg, bool monochrome, const std::array<uint16_t, 3>& offsets,
                          uint32_t pixelFormat) {
    // The pixel format is part of the key name, so each format keeps its own offsets and saving
    // one leaves the others alone.
    if (!monochrome) cfg.putInt<uint16_t>(KeyName(keys::kBlackBalanceR, pixelFormat), offsets[0]);
    cfg.putInt<uint16_t>(KeyName(keys::kBlackBalanceG, pixelFormat), offsets[1]);
    if (!monochrome) cfg.putInt<uint16_t>(KeyName(keys::kBlackBalanceB, pixelFormat), offsets[2]);
}

std::array<uint16_t, 3> LoadBlackBalance(const Implcfg& cfg, bool monochrome, uint32_t pixelFormat,
                                         uint32_t bitDepth) {
    // The limit follows the current depth, so an offset stored at a greater depth cannot exceed
    // the sample range in use: at 10 bits it is 1023.
    const uint16_t largest = LargestSample(bitDepth);
    const uint16_t green =
        cfg.getInt<uint16_t>(KeyName(keys::kBlackBalanceG, pixelFormat), 0, 0, largest);
    if (monochrome) return {green, green, green};
    return {cfg.getInt<uint16_t>(KeyName(keys::kBlackBalanceR, pixelFormat), 0, 0, largest), green,
            cfg.getInt<uint16_t>(KeyName(keys::kBlackBalanceB, pixelFormat), 0, 0, largest)};
}

}  // namespace vandrel
