#pragma once
// The numeric rules of the contrast search and of continuous focus, kept
// free of the controller's state so each can be checked on its own.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel::lens {

struct StepSet {
    int32_t fine;
    int32_t second;
    int32_t coarse;
};

// A focus range of 2000 motor steps or more moves in larger steps.
StepSet StepSetFor(int32_t range);

// The largest coarse step of the climb.
int32_t CoarseMaximumFor(uint16_t lensId, int32_t farPosition);

// The climb's step from the optics: f·(10·D2)/(10·D2 − f) · ((far/10000 +
// 0.2) · 40) · min(16, F) / f, at least the coarse step and at most the
// coarse maximum. A focal length or distance that leaves the formula without
// a finite value gives the coarse step.
int32_t CoarseStepFor(int32_t focalLength, int32_t distance2, int32_t farPosition, double fNumber,
                      const StepSet& steps, int32_t coarseMaximum);

// The fine search's next step before it is cut to the distance left.
int32_t FineStepFor(uint16_t lensId, int32_t position, double fNumber, const StepSet& steps);

// The level the best value of the climb must pass for a peak, by sample count.
double ClimbPeakLevel(uint32_t count);

// Continuous focus: has the focus value moved away from the reference?
bool FocusValueChanged(double reference, double value);

// Population variance of values[from, to) (to cut to the size).
double Variance(const std::vector<double>& values, size_t from, size_t to);
// Variance of the buffered values around the peak (six before, four after);
// below kNoContrastVariance the scene has no contrast.
double PeakVariance(const std::vector<double>& values, size_t peakIndex);
constexpr double kNoContrastVariance = 300.0;

}  // namespace vandrel::lens
