#pragma once
// One plane taken out of interleaved 8-bit RGB (three samples a pixel), the
// split that a FITS write of a colour image makes of every pixel: a plain
// form, and a byte-shuffle form chosen at run time on processors that have
// it, giving exactly the plain result.
#include <cstddef>
#include <cstdint>

// Sample k (0 to 2) of pixels [0, count) of `source` into plane[0, count).
void takeRgbPlanePlain(const uint8_t* source, uint8_t* plane, size_t count, int k);
void takeRgbPlane(const uint8_t* source, uint8_t* plane, size_t count, int k);
