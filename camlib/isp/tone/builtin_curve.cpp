/*
 * Supplies one fixed tone curve as a byte table and as a 65536-entry table derived from it. The
 * bytes act as knots spread over the 16-bit range; KnotSlopes gives each knot a slope, and
 * BuildCurve16 fills the steps between knots with cubic pieces. The large table is computed at the
 * first BuiltinCurve16 call and shared by later callers, while the byte table is constant data.
 */
#include "isp/tone/builtin_curve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vandrel {
namespace {

// clang-format off
const uint8_t kBuiltinCurve8[256] = {
    0, 0, 1, 1, 3, 4, 6, 8, 10, 12, 14, 16, 19, 21, 23, 25,
    27, 29, 31, 33, 35, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58,
    60, 62, 63, 65, 67, 69, 71, 73, 75, 76, 78, 80, 82, 84, 85, 87,
    89, 91, 92, 94, 96, 97, 99, 101, 102, 104, 106, 107, 109, 110, 112, 114,
    115, 117, 118, 120, 121, 123, 124, 126, 127, 129, 130, 131, 133, 134, 136, 137,
    138, 140, 141, 143, 144, 145, 147, 148, 149, 150, 152, 153, 154, 156, 157, 158,
    159, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173, 174, 176, 177,
    178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193,
    194, 195, 196, 197, 198, 199, 200, 200, 201, 202, 203, 204, 205, 206, 206, 207,
    208, 209, 210, 211, 211, 212, 213, 214, 214, 215, 216, 217, 217, 218, 219, 220,
    220, 221, 222, 222, 223, 224, 224, 225, 226, 226, 227, 227, 228, 229, 229, 230,
    230, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238,
    239, 239, 240, 240, 241, 241, 241, 242, 242, 243, 243, 243, 244, 244, 245, 245,
    245, 246, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249, 249, 250, 250,
    250, 250, 251, 251, 251, 251, 252, 252, 252, 252, 252, 253, 253, 253, 253, 253,
    253, 254, 254, 254, 254, 254, 254, 254, 254, 255, 255, 255, 255, 255, 255, 255,
};
// clang-format on

constexpr int kKnots = 256;
// Since 257 * 255 = 65535, 256 knots at this spacing span the 16-bit range exactly. The same
// factor stretches a byte value to 16 bits.
constexpr double kKnotStep = 257.0;

// Knot slopes of the monotone cubic, in output units per input step.
std::array<double, kKnots> KnotSlopes() {
    std::array<double, kKnots - 1> secant{};
    for (int i = 0; i + 1 < kKnots; ++i) {
        // The factors of 257 cancel, so a secant equals the difference of neighbouring bytes: 2
        // between knots 3 and 4, whose values are 1 and 3.
        secant[i] = (257.0 * kBuiltinCurve8[i + 1] - 257.0 * kBuiltinCurve8[i]) / kKnotStep;
    }
    std::array<double, kKnots> slope{};
    slope[0] = secant[0];
    slope[kKnots - 1] = secant[kKnots - 2];
    for (int i = 1; i + 1 < kKnots; ++i) {
        const double s0 = secant[i - 1];
        const double s1 = secant[i];
        // A flat side or a change of direction gets slope zero, so the cubic cannot overshoot the
        // knot. The test also keeps zero out of the divisions below.
        if (s0 == 0.0 || s1 == 0.0 || (s0 < 0.0) != (s1 < 0.0)) {
            slope[i] = 0.0;
        } else {
            // The harmonic mean leans towards the flatter side: secants 2 and 1 at knot 4 give 2 /
            // (0.5 + 1) = 1.33.
            slope[i] = 2.0 / (1.0 / s0 + 1.0 / s1);
        }
    }
    return slope;
}

std::array<uint16_t, 65536> BuildCurve16() {
    const std::array<double, kKnots> slope = KnotSlopes();
    std::array<uint16_t, 65536> table{};
    for (int i = 0; i + 1 < kKnots; ++i) {
        const double y0 = 257.0 * kBuiltinCurve8[i];
        const double y1 = 257.0 * kBuiltinCurve8[i + 1];
        // The Hermite terms below run over t from 0 to 1 per interval, so a slope per input step
        // must be scaled by the interval length.
        const double m0 = slope[i] * kKnotStep;
        const double m1 = slope[i + 1] * kKnotStep;
        for (int j = 0; j < 257; ++j) {
            const double t = j / kKnotStep;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * m0 +
                             (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * m1;
            table[257 * i + j] =
                static_cast<uint16_t>(std::clamp(std::floor(y + 0.5), 0.0, 65535.0));
        }
    }
    // The loop ends at index 257 * 254 + 256 = 65534, so the last knot has to be written on its
    // own.
    table[65535] = static_cast<uint16_t>(257 * kBuiltinCurve8[255]);
    return table;
}

}  // namespace

const uint8_t* BuiltinCurve8() {
    return kBuiltinCurve8;
}

const uint16_t* BuiltinCurve16() {
    // A function-local static is initialised once even if threads race to the first call, and the
    // returned pointer stays valid while the program runs.
    static const std::array<uint16_t, 65536> table = BuildCurve16();
    return table.data();
}

}  // namespace vandrel
