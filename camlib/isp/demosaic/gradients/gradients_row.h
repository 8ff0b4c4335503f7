#pragma once
// What the vector form of the gradients demosaic needs of one interior row:
// plain data only, so that no inline function is shared between translation
// units built with different instruction flags.
#include <cstdint>

namespace vandrel {

struct GradientsRow {
    const void* raw;  // raw frame, width samples a row; row y of the pixels below
    void* out;        // output row of image row y
    int width;
    int y;
    int channels;    // 3 or 4
    int max;         // 2^depth - 1
    int firstGreen;  // 2 or 3: first interior column of green
    int rowColour;   // channel of the colour sampled at the row's other sites
};

// Columns 2 .. of row `row.y` in whole steps of 16 pixels; returns the first
// column it left for the plain code. The processor must have AVX2.
int GradientsRowUshortAvx2(const GradientsRow& row);
int GradientsRowByteAvx2(const GradientsRow& row);

// The byte form's division: quotients[i] = x[i] / n[i] truncated toward zero
// for sixteen lanes, |x[i]| < 2^12 and n[i] in 1..8 (for tests).
void DivideByCountsAvx2(const int16_t* x, const int16_t* n, int16_t* quotients);

}  // namespace vandrel
