/*
 * Computes step sizes, peak levels and contrast measures for the focus search from plain
 * arguments. StepSetFor gives the base steps, which CoarseStepFor and FineStepFor use as bounds
 * for the steps they derive. The variance functions judge whether recorded focus values show any
 * contrast.
 */
#include "control/lens/focus_rules.h"

#include <algorithm>
#include <cmath>

namespace vandrel::lens {
namespace {

constexpr int32_t kLargeRange = 2000;
constexpr uint16_t kShortRangeLens = 237;
constexpr int32_t kShortRangeCoarseMaximum = 350;
constexpr uint16_t kModelledLens = 241;
constexpr double kMaxFNumberOfStep = 16.0;

}  // namespace

StepSet StepSetFor(int32_t range) {
    if (std::abs(range) >= kLargeRange) return {20, 60, 150};
    return {10, 30, 75};
}

int32_t CoarseMaximumFor(uint16_t lensId, int32_t farPosition) {
    if (lensId == kShortRangeLens) return kShortRangeCoarseMaximum;
    // A far position of 1200 gives 970.
    return static_cast<int32_t>(farPosition * 2.0 / 3.0 + 170.0);
}

int32_t CoarseStepFor(int32_t focalLength, int32_t distance2, int32_t farPosition, double fNumber,
                      const StepSet& steps, int32_t coarseMaximum) {
    const double f = focalLength;
    const double d = 10.0 * distance2;
    // An equal distance and focal length would divide by zero.
    if (f <= 0.0 || d - f == 0.0) return steps.coarse;
    // With f = 50, distance2 = 200, a far position of 1000 and F = 8 this gives 98.46, returned as
    // 98 when the coarse step is 75.
    const double step = f * d / (d - f) * ((farPosition / 10000.0 + 0.2) * 40.0) *
                        std::min(kMaxFNumberOfStep, fNumber) / f;
    // A distance shorter than the focal length makes the step negative, which ends here too.
    if (!std::isfinite(step) || step < steps.coarse) return steps.coarse;
    return step > coarseMaximum ? std::max(coarseMaximum, steps.coarse)
                                : static_cast<int32_t>(step);
}

int32_t FineStepFor(uint16_t lensId, int32_t position, double fNumber, const StepSet& steps) {
    if (lensId != kModelledLens) return std::min(steps.fine, steps.second);
    const double p = position, F = fNumber;
    const double e = 1.49e-6 * p * p + 335.7 * F + 282.2 - 0.06465 * p - 0.06192 * F * p;
    // At position 0 and F = 2, e is 953.6 and its eighth 119.2, which is cut to the second step.
    const double step = std::clamp(e / 8.0, double(steps.fine), double(steps.second));
    return static_cast<int32_t>(step);
}

double ClimbPeakLevel(uint32_t count) {
    if (count >= 20000) return 600.0;
    if (count >= 10000) return 700.0;
    return 800.0;
}

bool FocusValueChanged(double reference, double value) {
    struct Band {
        double from;
        double change;
    };
    // Ordered from the highest band down, as the first match wins. A reference of 2500 allows 400,
    // so 2900 is unchanged and 2901 is a change.
    static const Band kBands[] = {{5000, 1000}, {4000, 800}, {3000, 600}, {2000, 400}, {800, 200}};
    double allowed = 100;
    for (const Band& b : kBands) {
        if (reference >= b.from) {
            allowed = b.change;
            break;
        }
    }
    return std::fabs(value - reference) > allowed;
}

double Variance(const std::vector<double>& values, size_t from, size_t to) {
    to = std::min(to, values.size());
    if (from >= to) return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += values[i];
    const double mean = sum / static_cast<double>(to - from);
    double squares = 0.0;
    for (size_t i = from; i < to; ++i) squares += (values[i] - mean) * (values[i] - mean);
    return squares / static_cast<double>(to - from);
}

double PeakVariance(const std::vector<double>& values, size_t peakIndex) {
    // The test keeps the unsigned index from wrapping for a peak among the first six values. A
    // peak at 10 covers values 4 to 14.
    return Variance(values, peakIndex >= 6 ? peakIndex - 6 : 0, peakIndex + 5);
}

}  // namespace vandrel::lens
