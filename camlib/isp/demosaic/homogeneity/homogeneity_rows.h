#pragma once
// What the vector forms of the homogeneity method's passes need of one row:
// plain data only, so that no inline function is shared between
// translation units built with different instruction flags.
#include <climits>
#include <cstddef>
#include <cstdint>

namespace vandrel {

// Rows of the refinement done together: rows y .. y + count - 1, row y + r
// over columns begin[r] .. end[r] - 1 (cut to the interior).
struct RefineSpans {
    static constexpr int kMaxRows = 4;
    int y = 0;
    int count = 0;
    int begin[kMaxRows] = {};
    int end[kMaxRows] = {};
};

// The refinement of `count` (1 .. RefineSpans::kMaxRows) consecutive interior
// rows in place, row r over columns begin[r] .. end[r] - 1 within 2 ..
// width - 3: rows[0] is the output row above the first (already refined as
// far as the rows below need it), rows[r + 1] the row of span r, rows[count +
// 1] the row below the last. The result is that of refining the spans one
// after the other, top to bottom, each pixel from its refined left and upper
// neighbours; the rows go side by side, each a block behind the one above.
// Pixels of `channels` (3 or 4) samples, limited to 0 .. max. The processor
// must have AVX2.
void RefineRowsUshortAvx2(uint16_t* const* rows, int count, const int* begin, const int* end,
                          int width, int channels, int max);
void RefineRowsByteAvx2(uint8_t* const* rows, int count, const int* begin, const int* end,
                        int width, int channels, int max);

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

// The green pass on interior row y of both candidates of 16-bit samples, in
// whole steps of 8 pixels from column 2: `raw` at raw row y (`width` samples
// a row), the candidates at their row y (3 samples a pixel; the other two
// samples of each pixel written are left for the colour pass, which writes
// every one of them); green sites at the even columns when greenLanes is 0,
// else at the odd ones. Returns the first column left for the plain code. The
// processor must have AVX2.
int GreenRowUshortAvx2(const uint16_t* raw, ptrdiff_t width, uint16_t* candidateH,
                       uint16_t* candidateV, int greenLanes, int max);

// The colour pass on interior row y of one candidate of 16-bit samples, in
// whole steps of 8 pixels from column xBegin (even): `raw` at raw row y (`width` samples a
// row), `candidate` at candidate row y (3 samples a pixel, greens of rows
// y - 1 .. y + 1 written); green sites at the even columns when greenLanes is
// 0, else at the odd ones; `rowColour` the channel of the row's other sites.
// Returns the first column left for the plain code. The processor must have
// AVX2.
int ColourRowUshortAvx2(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
                        int rowColour, int max, int xBegin = 2);
// The same in whole steps of 16 pixels from column 2 (the 256-bit form goes on
// from the column it returns, `xBegin`); the processor must have AVX-512 F,
// BW and VBMI.
int ColourRowUshortAvx512(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
                          int rowColour, int max);

// Luma and chroma of one candidate row of 16-bit samples (3 a pixel) in
// whole steps of 8 pixels over columns xBegin .. xLast: `candidate` and `ycc`
// at the row's column 0, red in channel `red` (0 or 2), samples of 0 .. max.
// Returns the first column left for the plain code. The processor must have
// AVX2.
int YccRowUshortAvx2(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red,
                     int max);
// The same in whole steps of 16 pixels; the processor must have AVX-512 F, BW
// and VBMI.
int YccRowUshortAvx512(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red,
                       int max);

}  // namespace vandrel
