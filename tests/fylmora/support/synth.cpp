/*
 * Renders images whose true geometry, focus and brightness are known. A pan frame is cut from the
 * scene as float samples and then exposed, which adds vignette and noise and rounds to 8 bits. A
 * focus slice is first defocused by its depth map, then shifted or scaled, multiplied by its gain,
 * and exposed in the same way. Samples stay in float until the exposure, so the steps in between
 * add no 8-bit rounding.
 */
#include "fylmora/support/synth.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <stdexcept>

namespace fylmora::testkit {

namespace {

// Spacing of the blur levels that defocus interpolates between.
constexpr double kSigmaStep = 0.5;

// The flags decide the direction. Without WARP_INVERSE_MAP the content moves by +by; with it the
// output at p reads the image at p + by. makeFocusStack relies on the first, cutView on the
// second. Pixels from beyond the border are mirrored.
cv::Mat translate(const cv::Mat& image, cv::Point2d by, cv::Size size, int flags) {
    const cv::Matx23d m(1, 0, by.x, 0, 1, by.y);
    cv::Mat out;
    cv::warpAffine(image, out, m, size, flags, cv::BORDER_REFLECT_101);
    return out;
}

cv::Mat asFloat(const cv::Mat& image) {
    cv::Mat f;
    image.convertTo(f, CV_32F);
    return f;
}

}  // namespace

cv::Mat upscale(const cv::Mat& scene, double factor) {
    if (factor < 1.0 || factor > 2.0) throw std::invalid_argument("upscale: factor in 1..2");
    cv::Mat out;
    cv::resize(scene, out, cv::Size(), factor, factor, cv::INTER_CUBIC);
    return out;
}

cv::Mat cutView(const cv::Mat& scene, cv::Point2d offset, cv::Size size) {
    // dst(x, y) = scene(x + offset.x, y + offset.y)
    return translate(asFloat(scene), offset, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
}

cv::Mat driftAndScale(const cv::Mat& image, cv::Point2d drift, double scale) {
    // The integer division is intended: the centre is a whole pixel, 50 for 101 columns, as the
    // mapping is defined in the header.
    const cv::Point2d c(image.cols / 2, image.rows / 2);
    // The matrix takes output pixels to source pixels. With c.x = 50, scale 1.1 and drift 2 the
    // shift is 50 - 1.1 x 52 = -7.2, so output column 52 reads 57.2 - 7.2 = 50, the centre.
    const cv::Matx23d m(scale, 0, c.x - scale * (drift.x + c.x), 0, scale,
                        c.y - scale * (drift.y + c.y));
    cv::Mat out;
    cv::warpAffine(image, out, m, image.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REFLECT_101);
    return out;
}

cv::Mat expose(const cv::Mat& view, const Imperfections& imperfections) {
    // Works on a copy, as assigning a cv::Mat would share the caller's pixels. The view must hold
    // three float channels, because the rows are read as Vec3f.
    cv::Mat f = view.clone();
    if (imperfections.vignette > 0) {
        const cv::Point2d centre((f.cols - 1) / 2.0, (f.rows - 1) / 2.0);
        const double corner2 = centre.dot(centre);
        for (int y = 0; y < f.rows; ++y) {
            auto* row = f.ptr<cv::Vec3f>(y);
            for (int x = 0; x < f.cols; ++x) {
                const cv::Point2d d(x - centre.x, y - centre.y);
                // The loss grows with the squared distance from the centre: a vignette of 0.06
                // leaves 0.94 in the corners and 0.985 halfway to them.
                row[x] *= static_cast<float>(1.0 - imperfections.vignette * d.dot(d) / corner2);
            }
        }
    }
    // Noise comes after the vignette, so it is equally strong in the corners. The same seed and
    // frame size repeat the same noise.
    if (imperfections.noiseSigma > 0) {
        cv::Mat noise(f.size(), f.type());
        cv::RNG rng(imperfections.seed);
        rng.fill(noise, cv::RNG::NORMAL, 0.0, imperfections.noiseSigma);
        f += noise;
    }
    cv::Mat out;
    // convertTo rounds and also clips to 0..255, so noise can't wrap a bright pixel round to
    // black.
    f.convertTo(out, CV_8U);
    return out;
}

cv::Mat cameraFrame(const cv::Mat& scene, cv::Point2d offset, cv::Size size,
                    const Imperfections& imperfections) {
    return expose(cutView(scene, offset, size), imperfections);
}

cv::Mat workingGrey(const cv::Mat& rgb) {
    cv::Mat g;
    // For 8-bit input the grey is rounded to whole levels here, before the conversion to float;
    // swapping the two steps would keep fractions and give different values.
    cv::cvtColor(rgb, g, cv::COLOR_RGB2GRAY);
    g.convertTo(g, CV_32F);
    return g;
}

Pan makePan(const cv::Mat& scene, cv::Size frameSize, const std::vector<cv::Point2d>& offsets,
            const Imperfections& imperfections) {
    Pan pan{frameSize, offsets, {}};
    for (size_t i = 0; i < offsets.size(); ++i) {
        Imperfections own = imperfections;
        // Frame 3 of a pan with seed 2 uses seed 2003, so frames differ in noise but repeat from
        // run to run.
        own.seed = imperfections.seed * 1000 + i;
        pan.frames.push_back(cameraFrame(scene, offsets[i], frameSize, own));
    }
    return pan;
}

std::vector<cv::Point2d> serpentine(cv::Point2d start, cv::Point2d step, int columns, int rows) {
    std::vector<cv::Point2d> offsets;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns; ++i) {
            // With 3 columns an odd row visits 2, 1, 0, so the change of row is a purely vertical
            // step.
            const int c = r % 2 == 0 ? i : columns - 1 - i;
            offsets.emplace_back(start.x + c * step.x, start.y + r * step.y);
        }
    }
    return offsets;
}

cv::Mat depthMap(cv::Size size) {
    cv::Mat depth(size, CV_32F);
    const cv::Point2d hill(size.width * 0.62, size.height * 0.45);
    const double radius = 0.3 * std::min(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        auto* row = depth.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            // The plane rises from 0.1 at the left to 0.6 at the right, and the hill adds at most
            // 0.4, which keeps the depth within 1. The max avoids a division by zero for a single
            // column.
            const double plane = 0.1 + 0.5 * x / std::max(1, size.width - 1);
            const cv::Point2d d(x - hill.x, y - hill.y);
            const double bump = 0.4 * std::exp(-d.dot(d) / (2 * radius * radius));
            row[x] = static_cast<float>(std::min(1.0, plane + bump));
        }
    }
    return depth;
}

cv::Mat defocus(const cv::Mat& sharp, const cv::Mat& depth, double focusDepth,
                double blurPerDepth) {
    CV_Assert(depth.size() == sharp.size() && depth.type() == CV_32F);
    const cv::Mat source = asFloat(sharp);
    cv::Mat sigma;
    cv::absdiff(depth, cv::Scalar(focusDepth), sigma);
    sigma *= blurPerDepth;
    double largest = 0;
    cv::minMaxLoc(sigma, nullptr, &largest);
    // Blur levels kSigmaStep apart; each pixel mixes the two around its sigma.
    std::vector<cv::Mat> levels{source};
    // Levels are made until one reaches the largest sigma: for 1.2 they are 0, 0.5, 1.0 and 1.5.
    // If everything is in focus, only the source remains.
    for (int i = 1; (i - 1) * kSigmaStep < largest; ++i) {
        cv::Mat blurred;
        cv::GaussianBlur(source, blurred, cv::Size(), i * kSigmaStep, i * kSigmaStep,
                         cv::BORDER_REFLECT_101);
        levels.push_back(blurred);
    }
    cv::Mat out(sharp.size(), CV_32FC3);
    for (int y = 0; y < out.rows; ++y) {
        const auto* s = sigma.ptr<float>(y);
        auto* o = out.ptr<cv::Vec3f>(y);
        for (int x = 0; x < out.cols; ++x) {
            const double position = s[x] / kSigmaStep;
            // A sigma of 1.2 gives position 2.4, so the pixel takes 60 % of the 1.0 level and 40 %
            // of the 1.5 level. The limits matter when the largest sigma falls exactly on the last
            // level, which has no higher neighbour.
            const auto low = std::min(static_cast<size_t>(position), levels.size() - 1);
            const size_t high = std::min(low + 1, levels.size() - 1);
            const auto t = static_cast<float>(position - static_cast<double>(low));
            o[x] = levels[low].at<cv::Vec3f>(y, x) * (1 - t) + levels[high].at<cv::Vec3f>(y, x) * t;
        }
    }
    return out;
}

FocusStack makeFocusStack(const cv::Mat& sharp, const cv::Mat& depth, double blurPerDepth,
                          const std::vector<FocusSlice>& slices,
                          const Imperfections& imperfections) {
    // As cv::Mat copies share their data, the stack's `sharp` and `depth` refer to the caller's
    // pixels.
    FocusStack stack{sharp, depth, blurPerDepth, slices, {}};
    for (size_t i = 0; i < slices.size(); ++i) {
        const FocusSlice& slice = slices[i];
        cv::Mat view = defocus(sharp, depth, slice.focusDepth, blurPerDepth);
        if (slice.scale == 1.0) {
            // Content moves by +drift: dst(x, y) = view(x - drift.x, y - drift.y).
            view = translate(view, slice.drift, view.size(), cv::INTER_LINEAR);
        } else {
            view = driftAndScale(view, slice.drift, slice.scale);
        }
        // The gain comes before the noise and the clipping, so it doesn't amplify the noise, and a
        // level of 220 at gain 1.2 reaches 264 and is clipped on exposure.
        view *= slice.gain;
        Imperfections own = imperfections;
        own.seed = imperfections.seed * 1000 + i;
        stack.frames.push_back(expose(view, own));
    }
    return stack;
}

}  // namespace fylmora::testkit
