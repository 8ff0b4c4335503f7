#pragma once
// The test by which the auto-exposure core decides, frame by frame, whether
// the status it reached still holds or a new exposure step is needed.
#include <cstdint>

namespace vandrel {

// The auto-exposure fields of the pipeline the test reads.
struct AeAdjustParams {
    uint8_t aeTarget = 120;
    uint8_t lightFrequency = 0;  // 0, 1: mains steps (tolerance 4); 2: none (tolerance 2)
    int32_t aeThreshold = 5;
    uint16_t aeMaxGain = 0;
    uint32_t aeMaxTime = 0;
    int32_t aeStatus = 0;      // 0 to 4
    int32_t aeRefBri[4] = {};  // 0, 1 for statuses 1 and 2; 2, 3 for statuses 3 and 4
    uint32_t aeRefTime[4] = {};
    int32_t aeRefGain[4] = {};
    int32_t aeLastBri = 0;  // brightness of the previous frame in status 2 or 4
};

// True when a new step is needed for the measured brightness `brightness`
// (8-bit scale). Only the low 8 bits of `policy` count: 0 time first, 2 gain
// only, 3 gain before time, others time before gain.
bool AeNeedsAdjust(const AeAdjustParams& ae, int32_t brightness, uint32_t policy);

}  // namespace vandrel
