/*
 * Finds the shift, and optionally the scale about a centre, that lays a template over an image, by
 * iterated least squares on grey levels. The constructor computes the template's gradients once;
 * refine then solves each step with one fixed Hessian and resamples the image through
 * sampleMapped. That function interpolates bilinearly, with a faster path for pure shifts that
 * stay inside the image. correlationOf scores the final mapping. refine changes no member, and it
 * returns the start mapping at once unless the constructor got as far as setting m_usable.
 */
#include "fylmora/common/shift_scale_align.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace fylmora {

namespace {

// Fewer compared pixels than this, or a flat area, decide nothing.
constexpr int kLeastPixels = 64;
constexpr double kLeastTexture = 1e-6;
constexpr double kLeastSpread = 1e-3;  // grey levels

// A float image is returned as a header on the same pixels, not as a copy, so callers must not
// write to the result.
cv::Mat asFloat(const cv::Mat& image) {
    if (image.depth() == CV_32F) return image;
    cv::Mat f;
    image.convertTo(f, CV_32F);
    return f;
}

}  // namespace

namespace {

// A shift alone whose four taps all lie inside the image: one weight per
// tap for the whole area, by the library's vector arithmetic on four views.
bool shiftedInside(const cv::Mat& image, cv::Rect area, cv::Point2d shift, cv::Mat& out) {
    // floor, not truncation, keeps the weights within 0 to 1 for negative shifts: -0.25 gives fx =
    // -1 and u = 0.75, so the left tap weighs 0.25 and the right one 0.75.
    const double fx = std::floor(shift.x), fy = std::floor(shift.y);
    const cv::Rect block(area.x + static_cast<int>(fx), area.y + static_cast<int>(fy),
                         area.width + 1, area.height + 1);
    // The block has one extra row and column for the second taps. If any part lies outside the
    // image, the general path with its repeated border takes over.
    if ((block & cv::Rect(cv::Point(0, 0), image.size())) != block) return false;
    const double u = shift.x - fx, v = shift.y - fy;
    const cv::Mat source = image(block);
    const cv::Size size = area.size();
    const auto tap = [&](int x, int y) { return source(cv::Rect(cv::Point(x, y), size)); };
    // Into `out` alone: no temporaries.
    cv::addWeighted(tap(0, 0), (1 - u) * (1 - v), tap(1, 0), u * (1 - v), 0, out);
    // Each scaleAdd adds one more weighted tap to what `out` already holds, so the first two taps
    // must have been written before.
    cv::scaleAdd(tap(0, 1), (1 - u) * v, out, out);
    cv::scaleAdd(tap(1, 1), u * v, out, out);
    return true;
}

}  // namespace

void sampleMapped(const cv::Mat& image, cv::Rect area, cv::Point2d centre, const ShiftScale& m,
                  cv::Mat& out) {
    CV_Assert(image.type() == CV_32FC1 && !image.empty());
    // Keeps a buffer that already has this size and type, so refine's repeated calls reuse one
    // allocation.
    out.create(area.size(), CV_32F);
    if (area.empty()) return;
    if (m.scale == 1.0 && shiftedInside(image, area, m.shift, out)) return;
    // The mapping moves columns and rows apart: bilinear sampling is a pass
    // along the rows and one down the columns, with exact weights (OpenCV's
    // warps quantise positions to 1/32 pixel).
    const auto taps = [&](int from, int count, double c, double shift, int size,
                          std::vector<int>& index, std::vector<float>& weight) {
        index.resize(static_cast<size_t>(count));
        weight.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Output position q = from + i maps to c + scale * (q - c) + shift in the image.
            const double p = c + m.scale * (from + i - c) + shift;
            const double f = std::floor(p);
            int k = static_cast<int>(f);
            float w = static_cast<float>(p - f);
            // The border repeats.
            if (k < 0) {
                k = 0;
                w = 0;
            } else if (k >= size - 1) {
                // At or past the last pixel the weight is zero, so the border value is taken
                // unmixed: with size 4, p = 3.4 gives k = 3 and w = 0.
                k = size - 1;
                w = 0;
            }
            index[static_cast<size_t>(i)] = k;
            weight[static_cast<size_t>(i)] = w;
        }
    };
    std::vector<int> xs, ys;
    std::vector<float> wx, wy;
    taps(area.x, area.width, centre.x, m.shift.x, image.cols, xs, wx);
    taps(area.y, area.height, centre.y, m.shift.y, image.rows, ys, wy);
    const auto along = [&](int row, std::vector<float>& line) {
        const auto* src = image.ptr<float>(row);
        const int last = image.cols - 1;
        for (size_t j = 0; j < xs.size(); ++j) {
            const int k = xs[j];
            // The clamp keeps the second read inside the row; for the last pixel its weight is
            // zero anyway.
            line[j] = src[k] + wx[j] * (src[std::min(k + 1, last)] - src[k]);
        }
    };
    std::vector<float> upper(xs.size()), lower(xs.size());
    // The two line buffers cache image rows already interpolated along x; -1 marks a buffer as
    // empty.
    int upperRow = -1, lowerRow = -1;
    for (int i = 0; i < area.height; ++i) {
        const int y0 = ys[static_cast<size_t>(i)];
        const int y1 = std::min(y0 + 1, image.rows - 1);
        if (upperRow != y0) {
            // One row further down, the old lower line is the new upper one. Going from rows 4 and
            // 5 to 5 and 6, the swap saves row 5 and only row 6 is computed.
            if (lowerRow == y0) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                along(y0, upper);
                upperRow = y0;
            }
        }
        if (lowerRow != y1) {
            along(y1, lower);
            lowerRow = y1;
        }
        const float w = wy[static_cast<size_t>(i)];
        auto* dst = out.ptr<float>(i);
        for (size_t j = 0; j < xs.size(); ++j) dst[j] = upper[j] + w * (lower[j] - upper[j]);
    }
}

cv::Mat sampleShifted(const cv::Mat& image, cv::Rect area, cv::Point2d shift) {
    cv::Mat out;
    // With a scale of 1 the centre cancels out of the mapping, so any value would do.
    sampleMapped(image, area, cv::Point2d(0, 0), ShiftScale{shift, 1.0}, out);
    return out;
}

namespace {

// The part of `area` whose image position under `m` lies at least `margin`
// pixels inside the image.
cv::Rect insideRect(cv::Rect area, cv::Size image, cv::Point2d centre, const ShiftScale& m,
                    double margin) {
    const auto range = [&](int from, int count, double c, double shift, int size) {
        // Positions p = c + a (q - c) + shift with margin <= p <= size - 1 - margin.
        const double a = m.scale;
        // The mapping solved for q; dividing by the scale keeps the order of the bounds only while
        // it is positive. With size 100, margin 4, scale 1 and shift 2.5 the bounds 1.5 and 92.5
        // give positions 2 to 92.
        const double low = (margin - shift - c) / a + c;
        const double high = (size - 1 - margin - shift - c) / a + c;
        const int first = std::max(from, static_cast<int>(std::ceil(low)));
        const int last = std::min(from + count - 1, static_cast<int>(std::floor(high)));
        return std::make_pair(first, std::max(0, last - first + 1));
    };
    const auto [x, w] = range(area.x, area.width, centre.x, m.shift.x, image.width);
    const auto [y, h] = range(area.y, area.height, centre.y, m.shift.y, image.height);
    return cv::Rect(x, y, w, h);
}

}  // namespace

double correlationOf(const cv::Mat& a, const cv::Mat& b) {
    CV_Assert(a.size() == b.size() && a.channels() == 1 && b.channels() == 1);
    const cv::Mat fa = asFloat(a), fb = asFloat(b);
    // From sums, without centred copies.
    const double n = static_cast<double>(fa.total());
    if (n == 0) return 0.0;
    const double sa = cv::sum(fa)[0], sb = cv::sum(fb)[0];
    // The sum of squared deviations, as sum(a^2) - sum(a)^2 / n: for the values 1 and 3 this is 10
    // - 8 = 2.
    const double aa = fa.dot(fa) - sa * sa / n;
    const double bb = fb.dot(fb) - sb * sb / n;
    const double ab = fa.dot(fb) - sa * sb / n;
    // A flat image has no deviation to divide by and scores 0.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

ShiftScaleAligner::ShiftScaleAligner(const cv::Mat& templ, cv::Rect area, cv::Point2d centre,
                                     bool withScale, double leastContrast)
    : m_centre(centre), m_withScale(withScale), m_leastContrast(leastContrast) {
    CV_Assert(templ.channels() == 1);
    // One pixel in from the border, where the central differences reach.
    m_area = area & cv::Rect(1, 1, templ.cols - 2, templ.rows - 2);
    // Returns before m_usable is set, so refine will not touch the gradients that were never
    // computed.
    if (m_area.width * m_area.height < kLeastPixels) return;
    const cv::Mat source = asFloat(templ);
    // One pixel more on each side, so that every pixel of m_area has both neighbours for its
    // difference.
    const cv::Rect grown(m_area.x - 1, m_area.y - 1, m_area.width + 2, m_area.height + 2);
    cv::Mat gx, gy;
    // Kernel size 1 with factor 0.5 is the plain central difference without smoothing: neighbours
    // 10 and 16 give a gradient of 3.
    cv::Sobel(source(grown), gx, CV_32F, 1, 0, 1, 0.5, 0, cv::BORDER_ISOLATED);
    cv::Sobel(source(grown), gy, CV_32F, 0, 1, 1, 0.5, 0, cv::BORDER_ISOLATED);
    // Cuts off the extra ring, whose differences were formed with made-up border values.
    const cv::Rect inner(1, 1, m_area.width, m_area.height);
    m_gx = gx(inner);
    m_gy = gy(inner);
    // For a float template this shares the caller's pixels, so changing them later changes what
    // refine compares.
    m_templ = source(m_area);
    if (m_withScale) {
        // d/d(scale) of the position is q - centre.
        cv::Mat qx(m_area.size(), CV_32F), qy(m_area.size(), CV_32F);
        for (int y = 0; y < m_area.height; ++y) {
            auto* rx = qx.ptr<float>(y);
            auto* ry = qy.ptr<float>(y);
            for (int x = 0; x < m_area.width; ++x) {
                rx[x] = static_cast<float>(m_area.x + x - centre.x);
                ry[x] = static_cast<float>(m_area.y + y - centre.y);
            }
        }
        m_gs = m_gx.mul(qx) + m_gy.mul(qy);
    }
    m_usable = true;
}

// Inverse compositional refinement: the step is solved on the template's side, so gradients and
// Hessian stay the same while only the image is resampled. Every return before the loop leaves the
// mapping at `start`.
AlignOutcome ShiftScaleAligner::refine(const cv::Mat& image, const ShiftScale& start,
                                       int maxIterations, double tolerance, double reach) const {
    AlignOutcome out;
    out.mapping = start;
    if (!m_usable || image.empty()) return out;
    CV_Assert(image.channels() == 1);
    const cv::Mat source = asFloat(image);

    // The compared points: inside the image for every mapping within reach.
    const cv::Rect compared =
        insideRect(m_area, source.size(), m_centre, start, reach + 2) & m_area;
    if (compared.area() < kLeastPixels) return out;
    // The stored gradients and template begin at m_area's corner, not at the template's.
    const cv::Rect local = compared - m_area.tl();
    cv::Mat templ = m_templ(local) - cv::mean(m_templ(local))[0];
    const double templNorm = std::sqrt(templ.dot(templ));
    const int params = m_withScale ? 3 : 2;
    const cv::Mat sd[3] = {m_gx(local), m_gy(local), m_withScale ? m_gs(local) : cv::Mat()};
    cv::Matx33d hessian = cv::Matx33d::zeros();
    for (int i = 0; i < params; ++i) {
        for (int j = i; j < params; ++j) hessian(i, j) = hessian(j, i) = sd[i].dot(sd[j]);
    }
    const double pixels = static_cast<double>(compared.area());
    // The norm of a zero-mean patch is its standard deviation times the root of the pixel count,
    // so the contrast limit is in grey levels: 2 over 400 pixels asks for a norm of 40.
    const double leastNorm = std::max(kLeastTexture, m_leastContrast * std::sqrt(pixels));
    if (templNorm < leastNorm || hessian(0, 0) * hessian(1, 1) < kLeastTexture) return out;
    // Without scale the third row and column are zero; a 1 on the diagonal makes the matrix
    // invertible and leaves the third step at 0.
    if (!m_withScale) hessian(2, 2) = 1;
    bool invertible = false;
    const cv::Matx33d inverse = hessian.inv(cv::DECOMP_CHOLESKY, &invertible);
    if (!invertible) return out;

    // How far a change of scale moves the farthest compared point.
    const double extent =
        std::max(std::hypot(compared.x - m_centre.x, compared.y - m_centre.y),
                 std::hypot(compared.br().x - m_centre.x, compared.br().y - m_centre.y));
    // Gain and offset normalised away: the error of the correlation's best fit.
    cv::Mat warped, error;
    // Leaves in `error` the image patch, centred and scaled to the template's norm, minus the
    // template. Returns false for a flat patch, which cannot be scaled.
    const auto fitError = [&](const ShiftScale& m) {
        sampleMapped(source, compared, m_centre, m, warped);
        cv::subtract(warped, cv::mean(warped)[0], warped);
        const double norm = std::sqrt(warped.dot(warped));
        if (norm < kLeastTexture) return false;
        cv::addWeighted(warped, templNorm / norm, templ, -1.0, 0.0, error);
        return true;
    };
    sampleMapped(source, compared, m_centre, start, warped);
    cv::Scalar mean, spread;
    cv::meanStdDev(warped, mean, spread);
    if (spread[0] < std::max(m_leastContrast, kLeastSpread)) return out;
    // From here on a result without convergence means that the search failed, not that there was
    // too little to compare.
    out.compared = true;
    ShiftScale m = start;
    for (int it = 0; it < maxIterations; ++it) {
        // Leaves the mapping at `start`, even if earlier iterations had already moved m.
        if (!fitError(m)) return out;
        const cv::Vec3d b(sd[0].dot(error), sd[1].dot(error), m_withScale ? sd[2].dot(error) : 0.0);
        const cv::Vec3d step = inverse * b;
        if (!std::isfinite(step[0]) || !std::isfinite(step[1]) || !std::isfinite(step[2])) {
            return out;
        }
        const double da = m_withScale ? step[2] : 0.0;
        const cv::Point2d dd(step[0], step[1]);
        // Inverse composition: W(p) o W(step)^-1.
        m.shift -= dd * (m.scale / (1 + da));
        // Must follow the shift's update, which needs the old scale. From scale 1, a step of 0.25
        // in scale and 0.5 in x lowers the shift by 0.4 and gives scale 0.8.
        m.scale /= 1 + da;
        out.iterations = it + 1;
        // Beyond `reach` the compared points are no longer sure to lie inside the image, so the
        // search stops. The mapping is reported without convergence or a new correlation.
        if (cv::norm(m.shift - start.shift) + std::abs(m.scale - start.scale) * extent > reach) {
            out.mapping = m;
            return out;
        }
        // Both parts are in pixels: the shift, plus the movement the scale change causes at
        // distance `extent` from the centre.
        if (cv::norm(dd) + std::abs(da) * extent < tolerance) {
            out.converged = true;
            break;
        }
    }
    out.mapping = m;
    // Also reached when the iterations run out, so a correlation is given then too and only
    // `converged` tells the cases apart. The patch is sampled again because `warped` still belongs
    // to the mapping before the last step.
    sampleMapped(source, compared, m_centre, m, warped);
    out.correlation = correlationOf(warped, templ);
    return out;
}

}  // namespace fylmora
