#include "fylmora/common/shift_scale_align.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fylmora {

namespace {

// Fewer compared pixels than this, or a flat area, decide nothing.
constexpr int kLeastPixels = 64;
constexpr double kLeastTexture = 1e-6;

cv::Mat asFloat(const cv::Mat& image) {
    if (image.depth() == CV_32F) return image;
    cv::Mat f;
    image.convertTo(f, CV_32F);
    return f;
}

}  // namespace

cv::Mat sampleShifted(const cv::Mat& image, cv::Rect area, cv::Point2d shift) {
    CV_Assert(image.type() == CV_32FC1 && !image.empty());
    const double fx = std::floor(shift.x), fy = std::floor(shift.y);
    const cv::Rect block(area.x + static_cast<int>(fx), area.y + static_cast<int>(fy),
                         area.width + 1, area.height + 1);
    const cv::Rect inside = block & cv::Rect(cv::Point(0, 0), image.size());
    cv::Mat source;
    if (inside == block) {
        source = image(block);
    } else if (inside.empty()) {
        // Wholly outside: the nearest border pixel everywhere.
        const cv::Point near(std::clamp(block.x, 0, image.cols - 1),
                             std::clamp(block.y, 0, image.rows - 1));
        source = cv::Mat(block.size(), CV_32F, cv::Scalar(image.at<float>(near)));
    } else {
        cv::copyMakeBorder(image(inside), source, inside.y - block.y, block.br().y - inside.br().y,
                           inside.x - block.x, block.br().x - inside.br().x, cv::BORDER_REPLICATE);
    }
    const double u = shift.x - fx, v = shift.y - fy;
    const cv::Size size = area.size();
    cv::Mat out = source(cv::Rect(cv::Point(0, 0), size)) * ((1 - u) * (1 - v));
    out += source(cv::Rect(cv::Point(1, 0), size)) * (u * (1 - v));
    out += source(cv::Rect(cv::Point(0, 1), size)) * ((1 - u) * v);
    out += source(cv::Rect(cv::Point(1, 1), size)) * (u * v);
    return out;
}

namespace {

// The image sampled at centre + scale x (q - centre) + shift for the points
// q of `area`.
cv::Mat warpOver(const cv::Mat& image, cv::Rect area, cv::Point2d centre, const ShiftScale& m) {
    if (m.scale == 1.0) return sampleShifted(image, area, m.shift);
    const double a = m.scale;
    const cv::Matx23d map(a, 0, centre.x + a * (area.x - centre.x) + m.shift.x, 0, a,
                          centre.y + a * (area.y - centre.y) + m.shift.y);
    cv::Mat out;
    cv::warpAffine(image, out, map, area.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return out;
}

// The points of `area` whose image position under `m` lies at least
// `margin` pixels inside the image.
cv::Mat insideMask(cv::Rect area, cv::Size image, cv::Point2d centre, const ShiftScale& m,
                   double margin) {
    cv::Mat mask(area.size(), CV_8U, cv::Scalar(0));
    const auto range = [&](int from, int count, double c, double shift, int size) {
        // Positions p = c + a (q - c) + shift with margin <= p <= size - 1 - margin.
        const double a = m.scale;
        const double low = (margin - shift - c) / a + c;
        const double high = (size - 1 - margin - shift - c) / a + c;
        const int first = std::max(0, static_cast<int>(std::ceil(low)) - from);
        const int last = std::min(count - 1, static_cast<int>(std::floor(high)) - from);
        return cv::Range(first, std::max(first, last + 1));
    };
    const cv::Range xs = range(area.x, area.width, centre.x, m.shift.x, image.width);
    const cv::Range ys = range(area.y, area.height, centre.y, m.shift.y, image.height);
    if (!xs.empty() && !ys.empty()) mask(ys, xs).setTo(cv::Scalar(1));
    return mask;
}

}  // namespace

double correlationOf(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat fa = asFloat(a), fb = asFloat(b);
    const cv::Mat da = fa - cv::mean(fa)[0];
    const cv::Mat db = fb - cv::mean(fb)[0];
    const double norm = std::sqrt(da.dot(da) * db.dot(db));
    return norm > 0 ? da.dot(db) / norm : 0.0;
}

ShiftScaleAligner::ShiftScaleAligner(const cv::Mat& templ, cv::Rect area, cv::Point2d centre,
                                     bool withScale)
    : m_centre(centre), m_withScale(withScale) {
    CV_Assert(templ.channels() == 1);
    // One pixel in from the border, where the central differences reach.
    m_area = area & cv::Rect(1, 1, templ.cols - 2, templ.rows - 2);
    if (m_area.width * m_area.height < kLeastPixels) return;
    const cv::Mat source = asFloat(templ);
    const cv::Rect grown(m_area.x - 1, m_area.y - 1, m_area.width + 2, m_area.height + 2);
    cv::Mat gx, gy;
    cv::Sobel(source(grown), gx, CV_32F, 1, 0, 1, 0.5, 0, cv::BORDER_ISOLATED);
    cv::Sobel(source(grown), gy, CV_32F, 0, 1, 1, 0.5, 0, cv::BORDER_ISOLATED);
    const cv::Rect inner(1, 1, m_area.width, m_area.height);
    m_gx = gx(inner).clone();
    m_gy = gy(inner).clone();
    m_templ = source(m_area).clone();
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

AlignOutcome ShiftScaleAligner::refine(const cv::Mat& image, const ShiftScale& start,
                                       int maxIterations, double tolerance, double reach) const {
    AlignOutcome out;
    out.mapping = start;
    if (!m_usable || image.empty()) return out;
    CV_Assert(image.channels() == 1);
    const cv::Mat source = asFloat(image);

    // The compared points: inside the image for every mapping within reach.
    const cv::Mat mask = insideMask(m_area, source.size(), m_centre, start, reach + 2);
    const double count = cv::countNonZero(mask);
    if (count < kLeastPixels) return out;
    const auto masked = [&mask](const cv::Mat& m) {
        cv::Mat z(m.size(), CV_32F, cv::Scalar(0));
        m.copyTo(z, mask);
        return z;
    };
    cv::Mat templ = m_templ - cv::mean(m_templ, mask)[0];
    templ = masked(templ);
    const double templNorm = std::sqrt(templ.dot(templ));
    const int params = m_withScale ? 3 : 2;
    const cv::Mat sd[3] = {masked(m_gx), masked(m_gy), m_withScale ? masked(m_gs) : cv::Mat()};
    cv::Matx33d hessian = cv::Matx33d::zeros();
    for (int i = 0; i < params; ++i) {
        for (int j = i; j < params; ++j) hessian(i, j) = hessian(j, i) = sd[i].dot(sd[j]);
    }
    if (templNorm < kLeastTexture || hessian(0, 0) * hessian(1, 1) < kLeastTexture) return out;
    if (!m_withScale) hessian(2, 2) = 1;
    bool invertible = false;
    const cv::Matx33d inverse = hessian.inv(cv::DECOMP_CHOLESKY, &invertible);
    if (!invertible) return out;

    // How far a change of scale moves the farthest compared point.
    const double extent =
        std::max(std::hypot(m_area.x - m_centre.x, m_area.y - m_centre.y),
                 std::hypot(m_area.br().x - m_centre.x, m_area.br().y - m_centre.y));
    ShiftScale m = start;
    cv::Mat warped;
    for (int it = 0; it < maxIterations; ++it) {
        warped = warpOver(source, m_area, m_centre, m);
        const double mean = cv::mean(warped, mask)[0];
        cv::Mat centred = masked(warped - mean);
        const double norm = std::sqrt(centred.dot(centred));
        if (norm < kLeastTexture) return out;
        // Gain normalised away: the error of the correlation's best fit.
        const cv::Mat error = centred * (templNorm / norm) - templ;
        cv::Vec3d b(sd[0].dot(error), sd[1].dot(error), m_withScale ? sd[2].dot(error) : 0.0);
        const cv::Vec3d step = inverse * b;
        const double da = m_withScale ? step[2] : 0.0;
        const cv::Point2d dd(step[0], step[1]);
        // Inverse composition: W(p) o W(step)^-1.
        const double a = m.scale / (1 + da);
        m.shift -= dd * (m.scale / (1 + da));
        m.scale = a;
        out.iterations = it + 1;
        if (cv::norm(m.shift - start.shift) + std::abs(m.scale - start.scale) * extent > reach) {
            out.mapping = m;
            return out;
        }
        const double moved = cv::norm(dd) + std::abs(da) * extent;
        if (moved < tolerance) {
            out.converged = true;
            break;
        }
    }
    out.mapping = m;
    warped = warpOver(source, m_area, m_centre, m);
    cv::Mat centred = masked(warped - cv::mean(warped, mask)[0]);
    const double norm = std::sqrt(centred.dot(centred));
    out.correlation = norm > 0 ? centred.dot(templ) / (norm * templNorm) : 0.0;
    return out;
}

}  // namespace fylmora
