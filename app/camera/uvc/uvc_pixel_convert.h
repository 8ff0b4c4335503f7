#pragma once
// Frame rows into packed 24-bit RGB rows (R, G, B per pixel), each side with
// its own row length; the padding of the destination rows is left as it
// is: from 32-bit BGRA, from packed RGB (a copy) and from packed BGR.
#include <cstdint>
#include <functional>
#include <vector>

void bgraToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                  int dstBytesPerRow);
void rgb24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow);
void bgr24ToRgb888(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                   int dstBytesPerRow);

// Each processor generation's form this processor runs, the plain one first,
// so tests can hold each to the plain result.
struct BgraToRgbVariant {
    const char* name;
    std::function<void(const uint8_t* src, int srcBytesPerRow, int width, int height, uint8_t* dst,
                       int dstBytesPerRow)>
        convert;
};
std::vector<BgraToRgbVariant> bgraToRgb888Variants();
