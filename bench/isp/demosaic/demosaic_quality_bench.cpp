// Quality of the demosaic methods on photographs: each mosaicked in the four
// order codes, demosaiced, compared with the original (PSNR, dB, pixels at
// least 4 from the edge), beside OpenCV's and LibRaw's interpolations of the
// same mosaics. 8-bit rows use the 8-bit routines, 12-bit rows the 16-bit ones.
#include <cstdio>
#include <functional>
#include <string>

#include "demosaic/photo_mosaic.h"
#include "demosaic_reference.h"
#include "harness.h"
#include "homogeneity/homogeneity_as_written.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/frame_pitch.h"

namespace vandrel::bench {
namespace {

// The margin leaves out the pixels near the frame edge, where a method lacks full neighbourhoods
// and border filling would weigh on the score.
constexpr int kMargin = 4;

// PSNR of one method on one photograph and order code; negative when the
// method could not run.
using Scorer = std::function<double(const photo::Photo&, int code)>;

// Scores an interleaved image by giving photo::Psnr a function that fetches one colour of one
// pixel. `pitch` counts elements of T, not bytes. With pitch 12, 3 samples and BGR data, red (c =
// 0) at x = 1, y = 2 is read from index 24 + 3 + 2 = 29.
template <typename T>
double ScoreInterleaved(const photo::Photo& p, int depth, const T* data, size_t pitch, int samples,
                        bool bgr) {
    return photo::Psnr(p, depth, kMargin, [&](int x, int y, int c) {
        return static_cast<double>(
            data[pitch * y + static_cast<size_t>(x) * samples + (bgr ? 2 - c : c)]);
    });
}

// Builds a scorer for one of our methods. Nothing runs until the scorer is called; each call then
// mosaics the photograph anew and uses fresh buffers, so no state passes from one score to the
// next.
template <typename T>
Scorer Ours(uint8_t method, int depth) {
    return [=](const photo::Photo& p, int code) {
        const auto raw = photo::Mosaic<T>(p, code, depth);
        const size_t pitch = sizeof(T) == 1 ? BytePitch(p.width, 3) : UshortPitch(p.width, 3);
        std::vector<T> out(pitch * p.height);
        HomogeneityScratch scratch(p.width, p.height);
        DemosaicParams params;
        params.upsideDown = true;
        params.bitDepth = static_cast<uint8_t>(depth);
        params.homogeneityScratch = &scratch;
        // The map for `false` goes with the R, G, B reading below (bgr = false). The two must
        // change together, or red and blue would be compared with each other.
        const uint8_t* map = BayerChannelMapFor(false);
        if constexpr (sizeof(T) == 1) {
            DemosaicByte(params, code, map, method, p.width, p.height, raw.data(), out.data());
        } else {
            DemosaicUshort(params, code, map, method, p.width, p.height, raw.data(), out.data());
        }
        return ScoreInterleaved(p, depth, out.data(), pitch, 3, false);
    };
}

// Scores the earlier homogeneity form with the same mosaic, map, pitch and orientation as Ours, so
// a difference between the two rows comes from the algorithm alone.
template <typename T>
Scorer AsWritten(int depth) {
    return [=](const photo::Photo& p, int code) {
        const auto raw = photo::Mosaic<T>(p, code, depth);
        const size_t pitch = sizeof(T) == 1 ? BytePitch(p.width, 3) : UshortPitch(p.width, 3);
        std::vector<T> out(pitch * p.height);
        HomogeneityScratch scratch(p.width, p.height);
        if (!as_written::Demosaic(scratch, false, code, BayerChannelMapFor(false), p.width,
                                  p.height, raw.data(), out.data(), depth, 3, true)) {
            // Demosaic refuses frames without an interior or when its working images cannot be
            // reserved; the negative value marks that no score exists.
            return -1.0;
        }
        return ScoreInterleaved(p, depth, out.data(), pitch, 3, false);
    };
}

template <typename T>
Scorer OpenCv(CvDemosaic kind, int depth) {
    return [=](const photo::Photo& p, int code) {
        auto raw = photo::Mosaic<T>(p, code, depth);
        // The Mat wraps the mosaic without copying it, so `raw` has to outlive `in`. It is not
        // const because this constructor takes a non-const pointer.
        const cv::Mat in(p.height, p.width, sizeof(T) == 1 ? CV_8UC1 : CV_16UC1, raw.data());
        cv::Mat out;
        cv::cvtColor(in, out, CvBayerCode(code, kind));
        // step1() gives the row stride in samples, as ScoreInterleaved expects, where `step` would
        // give bytes. The conversion codes all end in BGR, hence the swapped reading.
        return ScoreInterleaved(p, depth, out.ptr<T>(), out.step1(), 3, true);
    };
}

// LibRaw is fed 16-bit samples whatever the depth. Its result is tightly packed, so the pitch is
// simply three times the width.
Scorer LibRawScore(int quality, int depth) {
    return [=](const photo::Photo& p, int code) {
        const auto raw = photo::Mosaic<uint16_t>(p, code, depth);
        std::vector<uint16_t> rgb;
        if (!LibRawLinear(raw, p.width, p.height, depth, code, quality, rgb)) return -1.0;
        return ScoreInterleaved(p, depth, rgb.data(), static_cast<size_t>(p.width) * 3, 3, false);
    };
}

struct Row {
    const char* name;
    Scorer score;
};

// Builds the report as text: one block per photograph, one line per method, with the score for
// each order code and their mean.
std::string QualityTable() {
    // Making the rows only creates the scorers; the demosaicing happens in row.score below. The
    // same rows serve all the photographs.
    const Row rows[] = {
        {"ours basic (method 0) 8", Ours<uint8_t>(kDemosaicBasic, 8)},
        {"ours gradients (method 1) 8", Ours<uint8_t>(kDemosaicGradients, 8)},
        {"ours edge-directed (method 2) 8", Ours<uint8_t>(kDemosaicEdge, 8)},
        {"ours homogeneity (method 3) 8", Ours<uint8_t>(kDemosaicHomogeneity, 8)},
        {"  homogeneity as first written 8", AsWritten<uint8_t>(8)},
        {"cv::cvtColor Bayer 8U (bilinear)", OpenCv<uint8_t>(CvDemosaic::Bilinear, 8)},
        {"cv::cvtColor Bayer_VNG 8U", OpenCv<uint8_t>(CvDemosaic::Vng, 8)},
        {"cv::cvtColor Bayer_EA 8U", OpenCv<uint8_t>(CvDemosaic::EdgeAware, 8)},
        {"ours basic (method 0) 12", Ours<uint16_t>(kDemosaicBasic, 12)},
        {"ours gradients (method 1) 12", Ours<uint16_t>(kDemosaicGradients, 12)},
        {"ours edge-directed (method 2) 12", Ours<uint16_t>(kDemosaicEdge, 12)},
        {"ours homogeneity (method 3) 12", Ours<uint16_t>(kDemosaicHomogeneity, 12)},
        {"  homogeneity as first written 12", AsWritten<uint16_t>(12)},
        {"cv::cvtColor Bayer 16U (bilinear)", OpenCv<uint16_t>(CvDemosaic::Bilinear, 12)},
        {"cv::cvtColor Bayer_EA 16U", OpenCv<uint16_t>(CvDemosaic::EdgeAware, 12)},
        {"LibRaw bilinear (q0) 12", LibRawScore(0, 12)},
        {"LibRaw VNG (q1) 12", LibRawScore(1, 12)},
        {"LibRaw AHD (q3) 12", LibRawScore(3, 12)},
    };
    const char* const images[] = {"astronaut", "cat", "coffee"};
    std::string text;
    char line[256];
    for (const char* image : images) {
        const photo::Photo p =
            photo::LoadPpm(std::string(VANDREL_ISP_TEST_DATA) + "/" + image + ".ppm");
        // An image that cannot be loaded gets a line of its own in the report, and the remaining
        // ones are still scored.
        if (p.empty()) {
            text += std::string(image) + ": missing\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%-36s %7s %7s %7s %7s %7s   (%s)\n", "PSNR dB", "GBRG",
                      "RGGB", "BGGR", "GRBG", "mean", image);
        text += line;
        for (const Row& row : rows) {
            double sum = 0;
            std::snprintf(line, sizeof line, "%-36s", row.name);
            text += line;
            for (int code = 0; code < 4; ++code) {
                const double db = row.score(p, code);
                sum += db;
                // Each cell is a space and seven characters, the same width as in the heading, so
                // the columns line up.
                std::snprintf(line, sizeof line, " %7.2f", db);
                text += line;
            }
            // The mean weighs the four codes equally: scores of 30, 31, 32 and 33 give 31.50.
            std::snprintf(line, sizeof line, " %7.2f\n", sum / 4);
            text += line;
        }
    }
    return text;
}

VANDREL_ISP_BENCH(DemosaicQuality) {
    // The function itself is handed over, not its result, so registering the report does not
    // demosaic anything.
    AddReport("demosaic quality", QualityTable);
}

}  // namespace
}  // namespace vandrel::bench
