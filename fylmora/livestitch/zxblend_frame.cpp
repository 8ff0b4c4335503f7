// Blending one queued frame into the canvas: read the frame's rectangle,
// refine the position against what is painted there, work out how the frame
// meets the painted area, mix old and new over pyramid bands, write back.
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

#include "fylmora/livestitch/zxblend.h"
#include "fylmora/livestitch/zxmultiband.h"

namespace fylmora {

namespace {

constexpr double kLn2 = 0.6931471805599453;

// Corner search and tracking.
constexpr int kMaxCorners = 30;
constexpr double kCornerQuality = 0.01;
constexpr double kCornerDistance = 10;
constexpr int kCornerBlock = 3;
constexpr double kHarrisK = 0.04;
constexpr size_t kFewestCorners = 11;
constexpr int kFlowWindow = 21;
constexpr int kFlowIterations = 30;
constexpr double kFlowEpsilon = 0.01;
constexpr double kFlowMinEigen = 0.0001;
constexpr float kLargestTrackError = 35.0f;

// Search square on a texture map of a tenth of the frame's size.
constexpr int kMapScale = 10;
constexpr int kLeastCornerOffset = 10;
constexpr int kEdgeClearance = 6;

// The 2 taken off here returns as the + 2 in calMinWidth's shift, so the band width is the largest
// power of two within the measured distance unless the band count is clamped: 99 gives 6.63 - 2,
// cut to 4 bands, and 1 << 6 is 64 pixels. The value must be above zero.
int truncatedLog2(double value) {
    return static_cast<int>(std::log(value) / kLn2 - 2.0);
}

int max10(int v) {
    return v < kLeastCornerOffset ? kLeastCornerOffset : v;
}

cv::Mat toGrey(const cv::Mat& rgb) {
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    return grey;
}

// `grey` with the mean and spread of `to` over `mask`: the flow takes any
// brightness step between two frames (exposure, vignette) for motion.
cv::Mat matchedBrightness(const cv::Mat& grey, const cv::Mat& to, const cv::Mat& mask) {
    cv::Scalar meanFrom, spreadFrom, meanTo, spreadTo;
    cv::meanStdDev(grey, meanFrom, spreadFrom, mask);
    cv::meanStdDev(to, meanTo, spreadTo, mask);
    // A flat patch or an empty mask has no spread; returning here avoids the division by zero
    // below.
    if (spreadFrom[0] <= 0) return grey;
    const double gain = spreadTo[0] / spreadFrom[0];
    cv::Mat out;
    // Matching mean 100, spread 20 to mean 120, spread 30 gives a gain of 1.5 and an offset of
    // -30, so 100 becomes 120.
    grey.convertTo(out, CV_8U, gain, meanTo[0] - gain * meanFrom[0]);
    return out;
}

// The largest of the three samples of every pixel: the value channel of HSV.
cv::Mat valueChannel(const cv::Mat& rgb) {
    cv::Mat channels[3];
    cv::split(rgb, channels);
    cv::Mat value = cv::max(channels[0], channels[1]);
    return cv::max(value, channels[2]);
}

}  // namespace

TrackVerdict judgeTracking(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to,
                           const std::vector<unsigned char>& status,
                           const std::vector<float>& error) {
    TrackVerdict verdict;
    // The shortest list bounds the loop, so lists of unequal length are not read past their end.
    const size_t n = std::min({from.size(), to.size(), status.size(), error.size()});
    float errorSum = 0;
    cv::Point2d motion;
    size_t followed = 0;
    for (size_t i = 0; i < n; ++i) {
        if (status[i] != 1) continue;
        errorSum += error[i];
        motion += cv::Point2d(to[i] - from[i]);
        ++followed;
    }
    // This must precede the divisions, which would otherwise divide by zero when no corner was
    // followed. The untouched verdict leaves the frame where it is.
    if (followed < kFewestCorners) return verdict;
    verdict.tracked = true;
    if (errorSum / static_cast<float>(followed) > kLargestTrackError) {
        verdict.keep = false;
        return verdict;
    }
    motion /= static_cast<double>(followed);
    verdict.motion = motion;
    // A canvas corner found 2.6 pixels further right in the frame means that the frame lies 2.6
    // pixels too far right, so the shift is -3.
    verdict.shift = cv::Point(-static_cast<int>(std::lround(motion.x)),
                              -static_cast<int>(std::lround(motion.y)));
    return verdict;
}

bool CZxBlend::blend(cv::Mat frame, int& x, int& y, cv::Point2d fraction) {
    // The position counts as one on the canvas of this moment, so only growth from here on moves
    // it.
    return blendTaken(frame, x, y, growOffset(), fraction);
}

cv::Mat CZxBlend::placedAt(const cv::Mat& frame, cv::Point2d fraction) {
    if (fraction == cv::Point2d(0, 0)) return frame;
    cv::Mat placed;
    // The matrix maps frame to result, so a positive fraction moves the content right and down.
    // The replicated border fills the uncovered strip with frame pixels instead of black, which
    // would be blended into the canvas.
    cv::warpAffine(frame, placed, cv::Matx23d(1, 0, fraction.x, 0, 1, fraction.y), frame.size(),
                   cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    return placed;
}

// The canvas may grow between reading and writing, so both go through readAndWriteTaken with the
// same x, y and `taken`. The early returns all come before the write and leave the canvas as it
// was.
bool CZxBlend::blendTaken(cv::Mat frame, int& x, int& y, cv::Point taken, cv::Point2d fraction) {
    if (frame.empty()) return false;
    cv::Mat region(m_frameHeight, m_frameWidth, CV_8UC3);
    cv::Mat maskRegion(m_frameHeight, m_frameWidth, CV_8UC1);
    if (!readAndWriteTaken(region, maskRegion, x, y, taken, true)) return false;
    cv::Mat placed = placedAt(frame, fraction);
    bool keep = true;
    if (reCheck(region, placed, maskRegion, x, y, keep, &fraction)) {
        if (!keep) return false;
        // The rectangle has moved, so the content and mask under it are read afresh. The frame is
        // resampled from the original, not from `placed`, so that it is not softened twice.
        if (!readAndWriteTaken(region, maskRegion, x, y, taken, true)) return false;
        placed = placedAt(frame, fraction);
    }
    cv::Mat out;
    fillOverlapArea(region, maskRegion, placed, out);
    // fillOverlapArea has turned maskRegion into its blend mask in place. The whole rectangle is
    // painted from now on, so it is set to 255 before the write.
    maskRegion.setTo(cv::Scalar::all(255));
    return readAndWriteTaken(out, maskRegion, x, y, taken, false);
}

// Returns true when the caller has to act, because the position changed or `keep` became false. On
// false, position, fraction and `keep` are untouched and the frame is blended where it lies.
bool CZxBlend::reCheck(const cv::Mat& region, const cv::Mat& frame, const cv::Mat& maskRegion,
                       int& x, int& y, bool& keep, cv::Point2d* fraction) {
    // Pixels outside the mask stay black, which keeps the canvas background from being searched as
    // texture.
    cv::Mat painted = cv::Mat::zeros(region.size(), CV_8UC1);
    toGrey(region).copyTo(painted, maskRegion);
    const cv::Rect rect = findSearchErea(painted);
    // A frame too small for the square yields a negative corner. The far sides need no test, since
    // findSearchErea keeps the square within the image whenever the corner is not negative.
    if (rect.x < 0 || rect.y < 0 || rect.width > frame.cols || rect.height > frame.rows) {
        return false;
    }
    const cv::Mat a = painted(rect);
    const cv::Mat b = matchedBrightness(toGrey(frame(rect)), a, maskRegion(rect));

    // Corners whose flow window lies wholly on painted content: where the
    // painted area ends, the black beyond makes corners that the new frame,
    // with content there, cannot show.
    cv::Mat inside;
    // The 23-pixel element reaches 11 pixels to each side, one more than the flow window does.
    cv::erode(maskRegion(rect), inside,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kFlowWindow + 2, kFlowWindow + 2)),
              cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(a, corners, kMaxCorners, kCornerQuality, kCornerDistance, inside,
                            kCornerBlock, false, kHarrisK);
    if (corners.size() < kFewestCorners) return false;

    std::vector<cv::Point2f> moved;
    std::vector<unsigned char> status;
    std::vector<float> error;
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                    kFlowIterations, kFlowEpsilon);
    // Pyramid level 0 means that the flow runs at full size only, which suits small corrections
    // around the reported position.
    cv::calcOpticalFlowPyrLK(a, b, corners, moved, status, error,
                             cv::Size(kFlowWindow, kFlowWindow), 0, criteria, 0, kFlowMinEigen);

    const TrackVerdict verdict = judgeTracking(corners, moved, status, error);
    if (!verdict.tracked) return false;
    if (!verdict.keep) {
        keep = false;
        return true;
    }
    // Motion that rounds to zero on both axes counts as aligned, and `fraction` keeps its value
    // too.
    if (verdict.shift == cv::Point(0, 0)) return false;
    if (fraction == nullptr) {
        x += verdict.shift.x;
        y += verdict.shift.y;
        return true;
    }
    // `frame` was already placed at the old fraction, so the motion is measured from (x, y) +
    // fraction. With x 100, fraction 0.3 and motion 2.6 the corner is 97.7, which becomes x 98 and
    // fraction -0.3.
    const cv::Point2d corner = cv::Point2d(x, y) + *fraction - verdict.motion;
    x = static_cast<int>(std::lround(corner.x));
    y = static_cast<int>(std::lround(corner.y));
    *fraction = corner - cv::Point2d(x, y);
    return true;
}

cv::Rect CZxBlend::findSearchErea(cv::Mat& image) {
    // k is the square's side in map pixels: 1920 x 1080 gives 0.5 x 37.9, so k is 19 and the
    // square 190 frame pixels wide on a map of 192 x 108.
    const int k = static_cast<int>(
        std::lround(0.5 * std::sqrt(std::sqrt(static_cast<double>(image.rows) * image.cols))));
    const int side = kMapScale * k;
    const cv::Size mapSize(image.cols / kMapScale, image.rows / kMapScale);
    if (mapSize.empty()) {
        // No texture map fits: the placement below with a map of no pixels,
        // a square that the caller refuses.
        return cv::Rect(-side - kEdgeClearance, -side - kEdgeClearance, side, side);
    }
    cv::Mat small;
    cv::resize(image, small, mapSize, 0, 0, cv::INTER_LINEAR);
    cv::Mat lap;
    cv::Laplacian(small, lap, CV_32F, 1, 1, 0, cv::BORDER_DEFAULT);
    // Squaring lets bright and dark detail count alike; the integral then gives the sum over a
    // square from four reads.
    const cv::Mat energy = lap.mul(lap);
    cv::Mat sums;
    cv::integral(energy, sums, CV_64F);

    cv::Point best(0, 0);
    long long bestEnergy = 0;
    // The integral has one row and column more than the map, so the four reads cover map columns i
    // to i + k - 1 and rows j to j + k - 1. On a map too small for the square the loops do not run
    // and `best` stays (0, 0).
    for (int i = 1; i <= small.cols - k - 2; ++i) {
        for (int j = 1; j <= small.rows - k - 2; ++j) {
            const double sum = sums.at<double>(j + k, i + k) - sums.at<double>(j, i + k) -
                               sums.at<double>(j + k, i) + sums.at<double>(j, i);
            const auto clamped =
                static_cast<long long>(std::clamp(sum, -2147483648.0, 2147483647.0));
            if (std::llabs(clamped) > bestEnergy) {
                bestEnergy = std::llabs(clamped);
                best = cv::Point(i, j);
            }
        }
    }
    // The upper bound wins over the least offset of 10: a 30 x 30 image has a side of 30, so x is
    // 30 - 30 - 6 = -6 and the caller refuses the square.
    const int x =
        std::min(max10(kMapScale * best.x), kMapScale * small.cols - side - kEdgeClearance);
    const int y =
        std::min(max10(kMapScale * best.y), kMapScale * small.rows - side - kEdgeClearance);
    return cv::Rect(x, y, side, side);
}

// The matrices passed by value still share their pixels with the caller's, so region and
// maskRegion change there too. The mask ends up as the blend mask: 255 keeps the canvas, 0 takes
// the frame.
void CZxBlend::fillOverlapArea(cv::Mat region, cv::Mat maskRegion, cv::Mat frame, cv::Mat& out) {
    int diff = 0;
    diffBrightness(region, frame, maskRegion, diff);
    int bandWidth = 0;
    int bands = 0;
    if (calMinWidth(maskRegion, bandWidth, bands, diff)) {
        // The usual partial overlap: unpainted canvas pixels count as black, and
        // the painted area shrinks by half a band width along the seam.
        region.setTo(cv::Scalar::all(0), maskRegion < 128);
        const cv::Mat element =
            cv::getStructuringElement(cv::MORPH_RECT, cv::Size(bandWidth, bandWidth),
                                      cv::Point(bandWidth - 1, bandWidth - 1));
        // The default border value keeps pixels beyond the region from eroding the mask, so the
        // painted area shrinks at the seam and not where it runs on past the region.
        cv::erode(maskRegion, maskRegion, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                  cv::morphologyDefaultBorderValue());
    } else {
        const int last = maskRegion.cols - 1;
        const int bottom = maskRegion.rows - 1;
        if (maskRegion.at<uchar>(0, 0) == 0 && maskRegion.at<uchar>(0, last) == 0 &&
            maskRegion.at<uchar>(bottom, 0) == 0 && maskRegion.at<uchar>(bottom, last) == 0) {
            out = frame.clone();  // nothing painted here: the frame replaces the region
            return;
        }
        // Covered all over: only a ring along the border keeps the old content.
        const int half = bandWidth / 2;
        // A band width of 32 on a 640 x 480 region leaves a ring of 16 pixels and an inner part of
        // 608 x 448, so the new frame fades into its surroundings.
        const cv::Rect inner =
            cv::Rect(half, half, maskRegion.cols - bandWidth, maskRegion.rows - bandWidth) &
            cv::Rect(0, 0, maskRegion.cols, maskRegion.rows);
        if (!inner.empty()) maskRegion(inner).setTo(cv::Scalar::all(0));
    }
    out = CZxMultiBandBlend(region, frame, maskRegion, bands).blend();
    // Mixed bands can overshoot, and this conversion clamps the sums to 0 to 255.
    out.convertTo(out, CV_8U);
}

void CZxBlend::diffBrightness(const cv::Mat& region, const cv::Mat& frame,
                              const cv::Mat& maskRegion, int& diff) {
    const cv::Mat painted = maskRegion > 0;
    // An empty mask makes both means 0 and so `diff` 0. The cast drops the fraction: frame 118.2
    // against canvas 120.6 is stored as -2.
    const double regionValue = cv::mean(valueChannel(region), painted)[0];
    const double frameValue = cv::mean(valueChannel(frame), painted)[0];
    diff = static_cast<int>(frameValue - regionValue);
}

bool CZxBlend::calMinWidth(const cv::Mat& maskRegion, int& bandWidth, int& bands, int diff) {
    const int cols = maskRegion.cols;
    const int rows = maskRegion.rows;
    cv::Mat eroded;
    // Beyond the region counts as painted here as well, so a fully painted region leaves no
    // outline and `found` stays false.
    cv::erode(maskRegion, eroded,
              cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3), cv::Point(1, 1)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::Mat edge;
    cv::subtract(maskRegion, eroded, edge);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edge, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

    // e, c: distances of the outline from the border; L, R, T, B: where the
    // painted part meets each border side.
    int e = cols, c = rows, left = cols, right = 0, top = rows, bottom = 0;
    bool found = false;
    const auto painted = [&](int px, int py) { return maskRegion.at<uchar>(py, px) == 255; };
    for (const std::vector<cv::Point>& contour : contours) {
        for (const cv::Point& p : contour) {
            int m = std::min(e, p.x);
            e = cols - 1 - p.x < m ? cols - p.x : m;
            m = std::min(c, p.y);
            c = rows - 1 - p.y < m ? rows - p.y : m;
            if (p.x > 0 && p.x < cols - 1 && (p.y == 0 || p.y == rows - 1)) {
                found = true;
                // With columns 0 to 99 of 640 painted, the outline is at x 99 and its left
                // neighbour is painted, so `left` is 99. `right` stays 0 and yields 641 below,
                // which cannot be the minimum.
                if (p.x < left && painted(p.x - 1, p.y)) left = p.x;
                if (p.x > right && painted(p.x + 1, p.y)) right = p.x;
            }
            if (p.y > 0 && p.y < rows - 1 && (p.x == 0 || p.x == cols - 1)) {
                found = true;
                if (p.y < top && painted(p.x, p.y - 1)) top = p.y;
                if (p.y > bottom && painted(p.x, p.y + 1)) bottom = p.y;
            }
        }
    }
    if (found) {
        const int raw = std::min({left, cols + 1 - right, top, rows + 1 - bottom});
        bands = truncatedLog2(raw);
        if (diff < -1) --bands;
        // A brightness difference of at most one level gives up the top level; the lower bound of
        // 1 keeps the pyramid from being empty.
        const int cap = std::abs(diff) > 1 ? m_maxLevels : m_maxLevels - 1;
        bands = std::max(std::min(bands, cap), 1);
    } else {
        // Without any outline e and c still hold cols and rows, so full coverage is judged by the
        // region's shorter side.
        const int distance = std::min(e, c);
        // A distance below 8, zero included, gives one band.
        bands = distance < 8 ? 1 : std::max(std::min(truncatedLog2(distance), m_maxLevels), 1);
    }
    bandWidth = 1 << (bands + 2);
    return found;
}

}  // namespace fylmora
