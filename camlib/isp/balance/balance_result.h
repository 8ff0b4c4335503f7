#pragma once
// Results of the one-push white- and black-balance measurements: per-colour
// pixel counts and sample sums inside the balance rectangle become gains or
// offsets.
#include <cstdint>

#include "isp/balance/wb_lut.h"

namespace vandrel {

// Integer store of the camera's settings tree (value kept as decimal text), as
// the configuration's putInt<int32_t> gives it. The pipeline passes null when
// the configuration holds no settings tree.
class BalanceSettingsWriter {
  public:
    virtual ~BalanceSettingsWriter() = default;
    virtual void putInt(const char* key, int32_t value) = 0;
};

// What the white-balance result reads of the pipeline.
struct AwbResultParams {
    int32_t initWbGain[3];  // R, G, B; 256 = 1.0
    bool tempTintMode;      // the configuration's temptint flag
    uint8_t bitDepth;
    bool hardwareIsp;
};

// What the pipeline takes over: wbGain always; wbTemp and wbTint in
// temperature/tint mode only; the table outcome as from UpdateWbLut*.
struct AwbResult {
    int32_t wbGain[3];
    bool tempTintSet;
    int32_t wbTemp;
    int32_t wbTint;
    WbLutOutcome lut;
};

// Raw = 16-bit pipeline (tables of 65536), Bmp = 8-bit pipeline (tables of 256).
// Rebuilds the tables and stores the result keys through settings (if any).
AwbResult SetAwbResultRaw(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3], uint16_t* tableR, uint16_t* tableG, uint16_t* tableB,
                          BalanceSettingsWriter* settings);
AwbResult SetAwbResultBmp(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3], uint8_t* tableR, uint8_t* tableG, uint8_t* tableB,
                          BalanceSettingsWriter* settings);

// The gains of a measurement, without tables or settings.
AwbResult ComputeAwbGains(const AwbResultParams& params, const uint32_t count[3],
                          const double sum[3]);

struct AbbResult {
    uint16_t blackOffset[3];  // R, G, B: the pipeline's new blackOffset
    bool sendHardware;        // call HwBbCallback with blackOffset
};

// ispVal1: the camera does the black balance itself. Nothing is stored in the
// settings tree here; the owner saves the offsets separately.
AbbResult SetAbbResultRaw(bool ispVal1, const uint32_t count[3], const double sum[3]);
AbbResult SetAbbResultBmp(bool ispVal1, const uint32_t count[3], const double sum[3]);

}  // namespace vandrel
