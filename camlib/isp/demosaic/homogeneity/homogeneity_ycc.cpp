/*
 * Converts single pixels through one shared template, so the byte and 16-bit entry points differ
 * only in sample type.
 */
#include "isp/demosaic/homogeneity/homogeneity_ycc.h"

#include "isp/demosaic/bayer_view.h"

namespace vandrel {

namespace {

template <typename T>
void RgbToYcc(T red, T green, T blue, T* luma, T* chromaBlue, T* chromaRed, int depth) {
    const int max = SampleMax<T>(depth);
    T out[3];
    // The integer division sets the offsets: at depth 12, 4095 / 255 gives 16, hence 256 for luma
    // and 2048 for chroma.
    homogeneity_ycc::Convert(red, green, blue, out, max, max / 255);
    *luma = out[0];
    *chromaBlue = out[1];
    *chromaRed = out[2];
}

}  // namespace

void RgbToYccUshort(uint16_t red, uint16_t green, uint16_t blue, uint16_t* luma,
                    uint16_t* chromaBlue, uint16_t* chromaRed, int depth) {
    RgbToYcc(red, green, blue, luma, chromaBlue, chromaRed, depth);
}

void RgbToYccByte(uint8_t red, uint8_t green, uint8_t blue, uint8_t* luma, uint8_t* chromaBlue,
                  uint8_t* chromaRed, int depth) {
    RgbToYcc(red, green, blue, luma, chromaBlue, chromaRed, depth);
}

}  // namespace vandrel
