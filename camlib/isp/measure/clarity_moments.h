#pragma once
// Sums of the samples of a run of grey bytes and of their squares: the
// moments of the clarity factor. Integer sums, so every form gives the same.
#include <cstdint>

namespace vandrel {

struct ByteMoments {
    uint64_t sum = 0;
    uint64_t squares = 0;
};

ByteMoments GreyByteMoments(const uint8_t* p, uint32_t count);
// AVX2 only: call when the processor has it.
ByteMoments GreyByteMomentsAvx2(const uint8_t* p, uint32_t count);

}  // namespace vandrel
