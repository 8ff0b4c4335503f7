/*
 * Turns the sums and counts of a one-push measurement into white-balance gains or black offsets.
 * For white, the channel means become gains relative to green, which are then either matched to a
 * temperature and tint or rescaled to a maximum of 128; the final gains rebuild the tables and go
 * to the settings store if there is one. For black, the means themselves are the offsets. No state
 * is kept between calls.
 */
#include "isp/balance/balance_result.h"

#include <algorithm>

#include "isp/balance/white_balance_arith.h"
#include "isp/checked_truncate.h"

namespace vandrel {

namespace {

constexpr double kTinyMean = 1.0 / 8388608.0;  // 2^-23

void SetAll(int32_t g[3], int32_t v) {
    g[0] = g[1] = g[2] = v;
}

// Scales the gains so that the largest becomes 128, keeping their ratios: 512, 256, 320 become
// 128, 64, 80. Green must be 256 on entry, as the maximum is taken with that constant.
void ToGainScale128(int32_t g[3]) {
    if (g[0] == 256 && g[2] == 256) {
        SetAll(g, 128);
        return;
    }
    // 64-bit because 128 times a gain leaves the 32-bit range from a gain of 2^24 on.
    const int64_t m = std::max<int64_t>(std::max<int64_t>(g[0], 256), g[2]);
    for (int c = 0; c < 3; ++c) g[c] = static_cast<int32_t>((128 * int64_t{g[c]} + m / 2) / m);
}

void StoreResult(const AwbResultParams& params, const AwbResult& r,
                 BalanceSettingsWriter* settings) {
    if (!settings) return;
    if (params.tempTintMode) {
        settings->putInt("WhiteBalanceTemp", r.wbTemp);
        settings->putInt("WhiteBalanceTint", r.wbTint);
    } else {
        // Stored as the distance from 128, so a gain of 128 is saved as 0 and one of 64 as -64.
        settings->putInt("WBGainR", r.wbGain[0] - 128);
        settings->putInt("WBGainG", r.wbGain[1] - 128);
        settings->putInt("WBGainB", r.wbGain[2] - 128);
    }
}

// The tables depend only on the ratios between the channels, so gains on either scale can be
// passed.
WbLutParams LutParams(const AwbResultParams& params, const AwbResult& r) {
    WbLutParams p{};
    std::copy(r.wbGain, r.wbGain + 3, p.wbGain);
    std::copy(params.initWbGain, params.initWbGain + 3, p.initWbGain);
    p.bitDepth = params.bitDepth;
    p.hardwareIsp = params.hardwareIsp;
    return p;
}

AbbResult AbbFromMeasurement(bool ispVal1, const uint32_t count[3], const double sum[3]) {
    AbbResult r{};
    for (int c = 0; c < 3; ++c) {
        // A zero count has no mean: it gives offset 0.
        r.blackOffset[c] = static_cast<uint16_t>(TruncateOrMin(sum[c] / count[c]) & 0xFFFF);
    }
    r.sendHardware = ispVal1;
    return r;
}

}  // namespace

AwbResult ComputeAwbGains(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3]) {
    AwbResult r{};
    int32_t* g = r.wbGain;
    const double mR = sum[0] / count[0];
    const double mG = sum[1] / count[1];
    const double mB = sum[2] / count[2];
    // The negated tests also catch a NaN mean from a zero count.
    if (!(mR > kTinyMean) || !(mB > kTinyMean)) {
        // Red and blue are the divisors below; without a usable mean for both, the gains fall back
        // to unity.
        SetAll(g, 256);
    } else {
        // The tables multiply the initial gains in as well, so the means are weighted by them
        // first and the result corrects only what remains.
        const double wR = mR * params.initWbGain[0] * (1.0 / 256.0);
        const double wG = mG * params.initWbGain[1] * (1.0 / 256.0);
        const double wB = mB * params.initWbGain[2] * (1.0 / 256.0);
        // With unity initial gains and means of 50, 100 and 80, red gets 25600 / 50 = 512 and blue
        // 25600 / 80 = 320.
        g[0] = TruncateOrMin(256.0 * wG / wR);
        g[1] = 256;
        g[2] = TruncateOrMin(256.0 * wG / wB);
        // Also covers green, which has no test of its own: a zero green mean makes both gains 0.
        if (g[0] <= 0 || g[2] <= 0) SetAll(g, 256);
    }

    if (params.tempTintMode) {
        r.tempTintSet = true;
        // On a false return the pair is clamped and the gains are recomputed from it, so that the
        // gains in use match the temperature and tint that get stored.
        if (!Gain2TempTint(g, &r.wbTemp, &r.wbTint)) {
            r.wbTemp = std::clamp(r.wbTemp, kWbTempMin, kWbTempMax);
            r.wbTint = std::clamp(r.wbTint, kWbTintMin, kWbTintMax);
            TempTint2Gain(r.wbTemp, r.wbTint, g);
        }
    } else {
        ToGainScale128(g);
    }
    return r;
}

AwbResult SetAwbResultRaw(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3], uint16_t* tableR, uint16_t* tableG, uint16_t* tableB,
                          BalanceSettingsWriter* settings) {
    AwbResult r = ComputeAwbGains(params, count, sum);
    // Must follow the gain computation. When the combined gains are equal the tables are left as
    // they were, and lutOn is false.
    r.lut = UpdateWbLutUshort(LutParams(params, r), tableR, tableG, tableB);
    StoreResult(params, r, settings);
    return r;
}

AwbResult SetAwbResultBmp(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3], uint8_t* tableR, uint8_t* tableG, uint8_t* tableB,
                          BalanceSettingsWriter* settings) {
    AwbResult r = ComputeAwbGains(params, count, sum);
    r.lut = UpdateWbLutByte(LutParams(params, r), tableR, tableG, tableB);
    StoreResult(params, r, settings);
    return r;
}

AbbResult SetAbbResultRaw(bool ispVal1, const uint32_t count[3], const double sum[3]) {
    return AbbFromMeasurement(ispVal1, count, sum);
}

AbbResult SetAbbResultBmp(bool ispVal1, const uint32_t count[3], const double sum[3]) {
    return AbbFromMeasurement(ispVal1, count, sum);
}

}  // namespace vandrel
