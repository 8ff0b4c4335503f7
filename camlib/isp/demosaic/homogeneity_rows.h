#pragma once
// What the vector forms of the homogeneity method's passes need of one row:
// plain data only, so that no inline function is shared between
// translation units built with different instruction flags.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace vandrel {

// The refinement of interior row y, columns 2 .. width - 3, in place on `mid`
// (output row y) with `above` (row y - 1, already refined) and `below` (row
// y + 1): the results of the plain pass. Pixels of `channels` (3 or 4)
// samples, limited to 0 .. max. The processor must have AVX2.
// Columns xBegin .. xEnd - 1 only, within the interior: column xBegin - 1 then
// holds its refined value (or the unrefined column 1).
void RefineRowUshortAvx2(const uint16_t* above, uint16_t* mid, const uint16_t* below, int width,
                         int channels, int max, int xBegin = 2, int xEnd = INT_MAX);
void RefineRowByteAvx2(const uint8_t* above, uint8_t* mid, const uint8_t* below, int width,
                       int channels, int max, int xBegin = 2, int xEnd = INT_MAX);

// The choice of interior row y in whole steps of 16 pixels from column 2:
// each output pixel (`channels` samples, 3 or 4) takes the candidate pixel
// whose 3x3 sum of counts is larger, the vertical one on equal sums. countsH,
// countsV point at map row y (`width` entries a row), candH, candV at
// candidate row y (3 samples a pixel), out at output row y. Returns the first
// column left for the plain code. The processor must have AVX2.
int ChooseRowUshortAvx2(const uint8_t* countsH, const uint8_t* countsV, const uint16_t* candH,
                        const uint16_t* candV, uint16_t* out, int width, int channels);
int ChooseRowByteAvx2(const uint8_t* countsH, const uint8_t* countsV, const uint8_t* candH,
                      const uint8_t* candV, uint8_t* out, int width, int channels);

// The colour pass on interior row y of one candidate of 16-bit samples, in
// whole steps of 8 pixels from column 2: `raw` at raw row y (`width` samples a
// row), `candidate` at candidate row y (3 samples a pixel, greens of rows
// y - 1 .. y + 1 written); green sites at the even columns when greenLanes is
// 0, else at the odd ones; `rowColour` the channel of the row's other sites.
// Returns the first column left for the plain code. The processor must have
// AVX2.
int ColourRowUshortAvx2(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
                        int rowColour, int max);

// Luma and chroma of one candidate row of 16-bit samples (3 a pixel) in
// whole steps of 8 pixels over columns xBegin .. xLast: `candidate` and `ycc`
// at the row's column 0, red in channel `red` (0 or 2), samples of 0 .. max.
// Returns the first column left for the plain code. The processor must have
// AVX2.
int YccRowUshortAvx2(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red,
                     int max);

}  // namespace vandrel
