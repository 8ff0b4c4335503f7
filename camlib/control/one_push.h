#pragma once
// One-push white and black balance on the pipeline thread: the rectangle
// check, the sums (from the camera's trailer or counted in software), the
// results and their report. A consumed request always reports.
#include <cstdint>

#include "pipeline/pl_pipeline.h"

namespace vandrel {

// The rectangle a measurement visits, in the frame's unbinned coordinates.
struct BalanceArea {
    bool valid = false;  // false: nothing to measure
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t frameWidth = 0, frameHeight = 0;  // W0, H0
    uint32_t Area() const {
        return static_cast<uint32_t>(right - left) * static_cast<uint32_t>(bottom - top);
    }
};

// Steps 2 to 4 of every measurement: the rectangle must lie inside the region
// (else "bad rc" is logged with `tag`), is moved into it and clamped.
BalanceArea CheckBalanceRect(const PlPipeline& p, const int32_t rect[4], const int32_t* roi,
                             const char* tag);

// Pixels counted and samples summed per colour, red first.
struct BalanceSums {
    uint32_t count[3] = {};
    double sum[3] = {};
};

// What a measurement sees of the frame being processed.
struct BalanceFrame {
    const void* samples =
        nullptr;    // raw or grey frame as the camera sent it, or RGB image (bottom-up)
    int width = 0;  // binned frame size
    int height = 0;
    uint8_t channels = 1;   // RGB image: samples per pixel
    uint8_t orderCode = 0;  // raw colour: the frame's Bayer code
    const int32_t* roi = nullptr;
    uint32_t binFactor = 0;
    const uint8_t* trailerWb = nullptr;  // where the white-balance sums would start
    const uint8_t* trailerBb = nullptr;  // where the black-balance sums would start
};

// Software sums over the area (binned by the frame's factor), by frame kind.
template <typename T>
BalanceSums SumRawArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a);
BalanceSums SumBitmapArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a);
template <typename T>
BalanceSums SumMonoArea(const PlPipeline& p, const BalanceFrame& f, const BalanceArea& a);

// The measurements: each clears its request and reports in every case.
template <typename T>
void BlackBalanceOnceRaw(PlPipeline& p, const BalanceFrame& f);
template <typename T>
void WhiteBalanceOnceRaw(PlPipeline& p, const BalanceFrame& f);
void BlackBalanceOnceBmp(PlPipeline& p, const BalanceFrame& f);
void WhiteBalanceOnceBmp(PlPipeline& p, const BalanceFrame& f);
template <typename T>
void BlackBalanceOnceMono(PlPipeline& p, const BalanceFrame& f);

// Results: new offsets or gains stored in the pipeline (and tables rebuilt).
void TakeBlackBalanceResult(PlPipeline& p, const BalanceSums& s);
void TakeMonoBlackResult(PlPipeline& p, double sum, double count);
void TakeWhiteBalanceResult(PlPipeline& p, const BalanceSums& s);

// Reports: the result hooks with the pipeline's current values.
void NotifyWhiteBalance(PlPipeline& p);
void NotifyBlackBalance(PlPipeline& p);

// Whether the pipeline's white balance is in temperature/tint form.
bool TempTintMode(const PlPipeline& p);

}  // namespace vandrel
