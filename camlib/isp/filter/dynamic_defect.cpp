/*
 * Replaces samples that stand out from their four direct neighbours, in place and within one
 * frame. MakeRule turns two byte settings into a DefectRule, and DynamicDefect applies it to all
 * but the outermost rows and columns, by the vector row scan or sample by sample. Settings, sizes
 * or channel counts it does not accept leave the frame untouched.
 */
#include "isp/filter/dynamic_defect.h"

#include <cstddef>

#include "base/simd_switches.h"
#include "isp/filter/dynamic_defect_avx2.h"

namespace vandrel {

namespace {

template <typename T>
size_t RowStride(int width, int c) {
    const size_t samples = static_cast<size_t>(c) * width;
    // Counted in samples and rounded up to four bytes: 5 pixels of 3 byte samples take 16, and 5
    // single 16-bit samples take 6.
    return sizeof(T) == 2 ? (samples + 1) & ~size_t{1} : (samples + 3) & ~size_t{3};
}

bool MakeRule(uint8_t t1, uint8_t t2, DefectRule* rule) {
    // t1 counts tenths and t2 hundredths: 15 and 50 give a gain of 1.5 and a replacement of 0.5. A
    // gain of 1.0 or less is refused.
    if (t1 <= 10 || t2 == 0) return false;
    rule->gain = static_cast<float>(t1) * 0.1f;
    rule->replacement = static_cast<float>(t2) * 0.01f;
    rule->full = t2 == 100;
    return true;
}

template <typename T>
void DynamicDefect(T* frame, int width, int height, int c, uint8_t t1, uint8_t t2, bool mono,
                   bool simdEnabled) {
    DefectRule rule;
    if (!MakeRule(t1, t2, &rule) || width < 3 || height < 3) return;
    if (c != 1 && c != 3 && c != 4) return;
    const size_t stride = RowStride<T>(width, c);
    const int tested = mono ? 1 : (c > 1 ? 3 : 1);
    const int written = (mono && c > 1) ? 3 : 1;
    // The vector scan covers every layout in which each tested sample is
    // written alone: all but the monochrome member on multi-sample pixels.
    const bool avx2 = simdEnabled && g_simdAvx2 && written == 1;
    // Rows above and samples to the left are already corrected when a sample is tested, so scan
    // order affects the result.
    for (int y = 1; y < height - 1; ++y) {
        T* row = frame + y * stride;
        const T* up = row - stride;
        const T* down = row + stride;
        if (avx2) {
            DefectRowAvx2(rule, row, up, down, static_cast<size_t>(c),
                          static_cast<size_t>(width - 1) * c, c);
            continue;
        }
        for (int x = 1; x < width - 1; ++x) {
            const size_t p = static_cast<size_t>(x) * c;
            for (int ch = 0; ch < tested; ++ch) {
                const size_t i = p + ch;
                const int v = rule.Test(row[i], up[i], row[i - c], row[i + c], down[i]);
                // A negative result means the sample stays.
                if (v < 0) continue;
                for (int w = 0; w < written; ++w) row[i + w] = static_cast<T>(v);
            }
        }
    }
}

}  // namespace

void DynamicDefectUshort(uint16_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                         bool simdEnabled) {
    DynamicDefect(frame, width, height, c, t1, t2, false, simdEnabled);
}

void DynamicDefectByte(uint8_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                       bool simdEnabled) {
    DynamicDefect(frame, width, height, c, t1, t2, false, simdEnabled);
}

// With c == 1 this does the same as the plain form.
void DynamicDefectMonoUshort(uint16_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                             bool simdEnabled) {
    DynamicDefect(frame, width, height, c, t1, t2, true, simdEnabled);
}

void DynamicDefectMonoByte(uint8_t* frame, int width, int height, int c, uint8_t t1, uint8_t t2,
                           bool simdEnabled) {
    DynamicDefect(frame, width, height, c, t1, t2, true, simdEnabled);
}

}  // namespace vandrel
