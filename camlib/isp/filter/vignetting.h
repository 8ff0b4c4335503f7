#pragma once
// Vignetting correction: a radial factor after the cos^4 law scales the luma of
// each pixel and keeps its chroma.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vandrel {

// What the table builder reads of the pipeline.
struct VignetParams {
    double amount;    // a, an angle scale in radians; negative darkens
    double midPoint;  // m, 0 .. 0.25: fraction of the radius left unchanged
};

// Number of factors for a frame: floor(half-diagonal + 0.5).
int VignetFactorCount(int width, int height);

// Fills distance (width x height, buffer order) and factor (VignetFactorCount).
void CalcVignetTable(const VignetParams& params, int width, int height, int32_t* distance,
                     double* factor);

// The pipeline's pair of tables together with the frame size they were built
// for, so that a table is never read beyond what was built.
class VignetTables {
  public:
    // (Re)allocates for width x height when the size differs, then fills both
    // tables. False (and no tables) when the size is empty or memory is short.
    bool Build(const VignetParams& params, int width, int height);
    void Reset();

    bool Ready() const { return distance_ && factor_; }
    bool Fits(int width, int height) const {
        return Ready() && width == width_ && height == height_;
    }
    int width() const { return width_; }
    int height() const { return height_; }
    int factorCount() const { return factorCount_; }
    const int32_t* distance() const { return distance_.get(); }
    const double* factor() const { return factor_.get(); }

  private:
    std::unique_ptr<int32_t[]> distance_;
    std::unique_ptr<double[]> factor_;
    int width_ = 0;
    int height_ = 0;
    int factorCount_ = 0;
};

// The tables one call reads: the rows of distance starting at the strip's first
// row (buffer order), and the factor table with its length.
struct VignetStripTables {
    const int32_t* distance;  // first row of the strip
    const double* factor;
    int factorCount;
};

// Tables for rows [firstRow, firstRow + rows) of a frame of tables' size; both
// pointers null when the tables do not fit the frame or the rows.
VignetStripTables VignetStrip(const VignetTables& tables, int frameWidth, int frameHeight,
                              int firstRow, int rows);

// frame: rows of c samples per pixel (1, 3 or 4), padded to 4 bytes. Rgb forms
// have R at channel 0, Bgr forms B at channel 0; a fourth channel is not
// touched. A one-sample (grey) pixel is taken as R = G = B and gets the
// channel-0 result. Null tables leave the frame unchanged. simdEnabled (the
// pipeline's switch) lets the AVX2 form run where the processor has it; it gives
// exactly the plain result.
void ApplyVignetUshortRgb(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled);
void ApplyVignetUshortBgr(int c, uint16_t* frame, int width, int rows,
                          const VignetStripTables& tables, int bitDepth, bool simdEnabled);
void ApplyVignetByteRgb(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled);
void ApplyVignetByteBgr(int c, uint8_t* frame, int width, int rows, const VignetStripTables& tables,
                        int bitDepth, bool simdEnabled);

}  // namespace vandrel
