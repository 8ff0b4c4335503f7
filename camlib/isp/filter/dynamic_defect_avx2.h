#pragma once
// The dynamic defect test of one sample, and the AVX2 scan of one row built on
// it (call that only when g_simdAvx2 is set; it gives exactly the plain result).
#include <cstddef>
#include <cstdint>

namespace vandrel {

struct DefectRule {
    float gain;         // t1 / 10
    float replacement;  // t2 / 100
    bool full;          // t2 == 100: the mean itself

    // The replacement for sample, or -1 when it stays.
    int Test(int sample, int up, int left, int right, int down) const {
        const int mean = (up + left + right + down) >> 2;
        const int limit = static_cast<int>(static_cast<float>(mean) * gain);
        if (sample <= limit) return -1;
        return full ? mean : static_cast<int>(static_cast<float>(mean) * replacement);
    }
};

// Tests samples [begin, end) of row (channels 0..2 of c-sample pixels; a fourth
// channel is skipped) against their neighbours in up, down and the row itself,
// in order, replacing in place.
void DefectRowAvx2(const DefectRule& rule, uint16_t* row, const uint16_t* up, const uint16_t* down,
                   size_t begin, size_t end, int c);
void DefectRowAvx2(const DefectRule& rule, uint8_t* row, const uint8_t* up, const uint8_t* down,
                   size_t begin, size_t end, int c);

}  // namespace vandrel
