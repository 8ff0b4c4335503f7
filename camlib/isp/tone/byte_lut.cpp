#include "isp/tone/byte_lut.h"

#include "base/simd_switches.h"

namespace vandrel {
namespace byte_lut {

void MapBytesVector(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth) {
    if (g_simdAvx512Vbmi)
        MapBytesAvx512(table, p, count, skipFourth);
    else
        MapBytesAvx2(table, p, count, skipFourth);
}

}  // namespace byte_lut

void MapBytes(const uint8_t* table, uint8_t* p, size_t count, bool skipFourth, bool simdEnabled) {
    if (simdEnabled && g_simdAvx2) {
        byte_lut::MapBytesVector(table, p, count, skipFourth);
        return;
    }
    // Four reads before four writes: the table reads need not wait on the
    // byte stores of the same run.
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t a = table[p[i]];
        const uint8_t b = table[p[i + 1]];
        const uint8_t c = table[p[i + 2]];
        const uint8_t d = skipFourth ? p[i + 3] : table[p[i + 3]];
        p[i] = a;
        p[i + 1] = b;
        p[i + 2] = c;
        p[i + 3] = d;
    }
    for (; i < count; ++i) {
        if (!skipFourth || i % 4 != 3) p[i] = table[p[i]];
    }
}

}  // namespace vandrel
