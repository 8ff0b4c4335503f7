/*
 * Builds a random specimen image from one seed, lays out camera paths as lists of offsets, and
 * cuts frames from the specimen along such a path. The path helpers extend a path from its last
 * offset, so they chain. A FrameSequence checks its whole path when constructed and renders a
 * frame only when asked for it. Blur and noise depend only on the frame's index and the stored
 * settings, so the order in which frames are requested doesn't change them.
 */
#include "fylmora/support/sequences.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace fylmora::testkit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Smooth noise in 0..1: octaves of Gaussian noise enlarged bicubically, each
// finer octave weighted by `persistence`.
cv::Mat fractalNoise(cv::Size size, cv::RNG& rng, int octaves, double persistence) {
    cv::Mat sum(size, CV_32F, cv::Scalar(0));
    double amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        // The grid spacing halves with each octave: with 7 octaves it runs from 256 pixels down to
        // 4.
        const int scale = 1 << (octaves - o + 1);
        // The two extra cells make the enlarged grid larger than the image, so the crop below
        // fits. For a width of 1000 at scale 256 that is 3 + 2 = 5 cells, or 1280 pixels.
        const cv::Size coarse(size.width / scale + 2, size.height / scale + 2);
        cv::Mat noise(coarse, CV_32F);
        rng.fill(noise, cv::RNG::NORMAL, 0, 1);
        cv::Mat fine;
        cv::resize(noise, fine, coarse * scale, 0, 0, cv::INTER_CUBIC);
        sum += fine(cv::Rect(cv::Point(0, 0), size)) * amplitude;
        amplitude *= persistence;
    }
    cv::normalize(sum, sum, 0, 1, cv::NORM_MINMAX);
    return sum;
}

// The mottled ground: pink to purple.
cv::Mat ground(cv::Size size, cv::RNG& rng) {
    const cv::Mat a = fractalNoise(size, rng, 7, 0.6);
    const cv::Mat b = fractalNoise(size, rng, 5, 0.5);
    cv::Mat out(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        const auto* ra = a.ptr<float>(y);
        const auto* rb = b.ptr<float>(y);
        auto* o = out.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // With both noises at 0 the pixel is (235, 190, 215), a pale pink; with both at 1 it
            // is (85, 0, 105), a dark purple.
            o[x] = cv::Vec3b(cv::saturate_cast<uchar>(235 - 120 * ra[x] - 30 * rb[x]),
                             cv::saturate_cast<uchar>(190 - 150 * ra[x] - 40 * rb[x]),
                             cv::saturate_cast<uchar>(215 - 90 * ra[x] - 20 * rb[x]));
        }
    }
    return out;
}

// Each fibre is a walk of 12 points about 25 pixels apart whose heading drifts by a random angle
// at each step, so it bends gently. Images under 60000 pixels get none.
void drawFibres(cv::Mat& image, cv::RNG& rng) {
    const int count = image.cols * image.rows / 60000;
    for (int i = 0; i < count; ++i) {
        cv::Point p(rng.uniform(0, image.cols), rng.uniform(0, image.rows));
        double angle = rng.uniform(0.0, 2 * kPi);
        std::vector<cv::Point> points;
        for (int k = 0; k < 12; ++k) {
            points.push_back(p);
            angle += rng.gaussian(0.3);
            p += cv::Point(static_cast<int>(25 * std::cos(angle)),
                           static_cast<int>(25 * std::sin(angle)));
        }
        cv::polylines(image, points, false, cv::Scalar(200, 80, 140), rng.uniform(2, 5),
                      cv::LINE_AA);
    }
}

// Cells: a pale body, a dark nucleus, a few darker specks in it.
void drawCells(cv::Mat& image, cv::RNG& rng) {
    const int count = image.cols * image.rows / 2500;
    for (int i = 0; i < count; ++i) {
        const cv::Point c(rng.uniform(0, image.cols), rng.uniform(0, image.rows));
        const int r = rng.uniform(5, 16);
        const double squash = rng.uniform(0.55, 1.0);
        const double angle = rng.uniform(0.0, 180.0);
        const auto axes = [&](double f) {
            return cv::Size(static_cast<int>(r * f), static_cast<int>(r * f * squash));
        };
        cv::ellipse(image, c, axes(1.9), angle, 0, 360, cv::Scalar(225, 170, 205), -1, cv::LINE_AA);
        const cv::Scalar nucleus(rng.uniform(60, 120), rng.uniform(20, 60), rng.uniform(100, 160));
        cv::ellipse(image, c, axes(1.0), angle, 0, 360, nucleus, -1, cv::LINE_AA);
        for (int d = 0; d < 3; ++d) {
            // The upper bound of rng.uniform is exclusive for integers, hence the + 1: r = 9 gives
            // offsets from -4 to 4.
            const cv::Point speck(rng.uniform(-r / 2, r / 2 + 1), rng.uniform(-r / 2, r / 2 + 1));
            cv::circle(image, c + speck, 2, nucleus * 0.6, -1, cv::LINE_AA);
        }
    }
}

// Dark dots on a light ground, `period` apart in both directions.
cv::Mat lattice(cv::Size size, int period) {
    // The loops below advance by `period`, so it must be positive; makeSpecimen tests that before
    // calling.
    cv::Mat out(size, CV_8UC3, cv::Scalar(230, 225, 220));
    // Running one period past the edge also draws dots whose centre lies outside but whose rim
    // reaches into the image.
    for (int y = period / 2; y < size.height + period; y += period) {
        for (int x = period / 2; x < size.width + period; x += period) {
            cv::circle(out, {x, y}, period / 5, cv::Scalar(60, 50, 90), -1, cv::LINE_AA);
        }
    }
    return out;
}

}  // namespace

// One generator feeds the ground, the fibres and the cells in turn, so an added or reordered
// random draw changes what is drawn after it for the same seed.
cv::Mat makeSpecimen(cv::Size size, const SpecimenStyle& style) {
    if (size.width < 1 || size.height < 1) throw std::invalid_argument("makeSpecimen: no pixels");
    cv::RNG rng(style.seed);
    cv::Mat out = ground(size, rng);
    drawFibres(out, rng);
    drawCells(out, rng);
    if (style.period > 0) {
        // The specimen stays faintly visible, so positions remain decidable.
        cv::addWeighted(lattice(size, style.period), style.latticeWeight, out,
                        1 - style.latticeWeight, 0, out);
    }
    cv::GaussianBlur(out, out, cv::Size(0, 0), 0.9);
    // Painted after the blur, so that the patch stays exactly one colour up to its edge. The patch
    // is clipped to the image, and the default empty rectangle paints nothing.
    const cv::Rect flat = style.flat & cv::Rect(cv::Point(0, 0), size);
    if (!flat.empty()) out(flat).setTo(cv::Scalar(215, 175, 200));
    return out;
}

Path straightPath(cv::Point2d start, cv::Point2d step, int count) {
    Path path;
    // Multiplying by i instead of adding the step repeatedly keeps rounding errors from building
    // up along a long path.
    for (int i = 0; i < count; ++i) path.push_back(start + step * i);
    return path;
}

void appendStop(Path& path, int count) {
    if (path.empty()) return;
    const cv::Point2d at = path.back();
    // A negative count is raised to 0 first, because the cast to size_t would turn it into a huge
    // number.
    path.insert(path.end(), static_cast<size_t>(std::max(count, 0)), at);
}

void appendMove(Path& path, cv::Point2d to, int count) {
    if (path.empty() || count < 1) return;
    const cv::Point2d from = path.back();
    // Starts at 1 because the path already holds `from`. Going from x = 0 to 100 in 4 steps
    // appends 25, 50, 75 and 100.
    for (int i = 1; i <= count; ++i) path.push_back(from + (to - from) * (double(i) / count));
}

// The first frame of a row is the last one of the move down, which is why a row adds only perRow -
// 1 frames. With perRow 4, rows 2, rowMoves 2 and stop 1 the path has 1 + 3 + 1 + 2 + 3 + 1 = 11
// offsets.
Path serpentinePath(cv::Point2d start, cv::Point2d step, int perRow, int rows, int rowMoves,
                    int stop) {
    Path path{start};
    for (int r = 0; r < rows; ++r) {
        const double direction = r % 2 == 0 ? 1 : -1;
        appendMove(path, path.back() + cv::Point2d(direction * step.x * (perRow - 1), 0),
                   perRow - 1);
        appendStop(path, stop);
        if (r + 1 < rows) appendMove(path, path.back() + cv::Point2d(0, step.y), rowMoves);
    }
    return path;
}

// The blur list takes its length from m_path, not from the moved-from argument, so m_path has to
// stay declared before m_blur.
FrameSequence::FrameSequence(std::string name, std::shared_ptr<const cv::Mat> scene,
                             cv::Size frameSize, Path path, const Imperfections& imperfections)
    : m_name(std::move(name)),
      m_scene(std::move(scene)),
      m_frameSize(frameSize),
      m_path(std::move(path)),
      m_blur(m_path.size(), 0.0),
      m_imperfections(imperfections) {
    const cv::Rect inside(cv::Point(0, 0), m_scene->size());
    for (cv::Point2d p : m_path) {
        // The extra column and row are what bilinear sampling reads at a fractional offset: at x =
        // 10.5 the last pixel of a 100 wide frame mixes columns 109 and 110. Whole offsets need
        // that spare pixel too.
        const cv::Rect frame(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                             frameSize.width + 1, frameSize.height + 1);
        if ((frame & inside) != frame) {
            throw std::invalid_argument("FrameSequence " + m_name + ": a frame leaves the scene");
        }
    }
}

void FrameSequence::blur(size_t i, double sigma) {
    // An index beyond the path throws std::out_of_range; a sigma of 0 makes the frame sharp again.
    m_blur.at(i) = sigma;
}

cv::Mat FrameSequence::frame(size_t i) const {
    // This checked access also covers the plain m_blur[i] below, as both lists have the same
    // length.
    const cv::Point2d at = m_path.at(i);
    // Only the frame's part of the scene (and a margin for the interpolation
    // and the blur) is converted.
    const int margin = 2 + static_cast<int>(std::ceil(3 * m_blur[i]));
    const cv::Rect part =
        cv::Rect(static_cast<int>(std::floor(at.x)) - margin,
                 static_cast<int>(std::floor(at.y)) - margin, m_frameSize.width + 2 * margin + 1,
                 m_frameSize.height + 2 * margin + 1) &
        cv::Rect(cv::Point(0, 0), m_scene->size());
    // This shares pixels with the scene, so the blur writes to an image of its own and leaves the
    // scene unchanged for other frames.
    cv::Mat source = (*m_scene)(part);
    if (m_blur[i] > 0) {
        cv::Mat blurred;
        cv::GaussianBlur(source, blurred, cv::Size(0, 0), m_blur[i], m_blur[i],
                         cv::BORDER_REFLECT_101);
        source = blurred;
    }
    // The offset is taken relative to the part's real corner, which stays right where the part was
    // clipped at the scene's edge. At x = 10.5 without blur the part starts at 8 and the view at
    // 2.5 in it.
    const cv::Mat view = cutView(source, at - cv::Point2d(part.tl()), m_frameSize);
    Imperfections own = m_imperfections;
    // Each frame gets its own repeatable noise. The large factor keeps sequences with neighbouring
    // seeds from sharing noise seeds until they exceed 100003 frames.
    own.seed = m_imperfections.seed * 100003 + i;
    return expose(view, own);
}

cv::Rect FrameSequence::coveredBox() const {
    cv::Rect box;
    for (cv::Point2d p : m_path) {
        // Offsets are rounded to whole pixels, so a frame at x = 10.6 counts from 11. An empty
        // path gives an empty box.
        const cv::Rect frame(static_cast<int>(std::round(p.x)), static_cast<int>(std::round(p.y)),
                             m_frameSize.width, m_frameSize.height);
        box = box.empty() ? frame : (box | frame);
    }
    return box;
}

}  // namespace fylmora::testkit
