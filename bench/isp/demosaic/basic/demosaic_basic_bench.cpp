// The basic demosaic beside OpenCV's bilinear Bayer conversion.
#include <libraw/libraw.h>

#include <opencv2/imgproc.hpp>

#include "harness.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/frame_pitch.h"

namespace vandrel::bench {
namespace {

// Times the 8-bit routine on one whole frame per iteration. The scene and the output buffer are
// made before the loop, so neither generation nor allocation is timed; `simd` selects between the
// vector and the plain path.
void DemosaicByteBody(benchmark::State& state, FrameSize size, bool simd) {
    std::vector<uint8_t> raw = SceneBytes(size);
    std::vector<uint8_t> out(BytePitch(size.width, 3) * size.height);
    for (auto _ : state) {
        DemosaicBasicByte(kBayerRggb, BayerChannelMapFor(true), size.width, size.height, raw.data(),
                          out.data(), 8, 3, true, simd);
        benchmark::DoNotOptimize(out.data());
    }
}

// The 16-bit twin of DemosaicByteBody, on samples of 12 significant bits held in 16-bit words.
void DemosaicUshortBody(benchmark::State& state, FrameSize size, bool simd) {
    std::vector<uint16_t> raw = SceneSamples(size, 12);
    // UshortPitch counts in samples, not bytes, as it sizes a vector of uint16_t directly.
    std::vector<uint16_t> out(UshortPitch(size.width, 3) * size.height);
    for (auto _ : state) {
        DemosaicBasicUshort(kBayerRggb, BayerChannelMapFor(true), size.width, size.height,
                            raw.data(), out.data(), 12, 3, true, simd);
        benchmark::DoNotOptimize(out.data());
    }
}

// Runs OpenCV on the same scenes; `type` must be CV_8UC1 or a 16-bit single-channel type, because
// everything other than CV_8UC1 is filled with 16-bit samples.
void OpenCvBayer(benchmark::State& state, FrameSize size, int type) {
    cv::Mat raw(size.height, size.width, type);
    if (type == CV_8UC1) {
        std::vector<uint8_t> data = SceneBytes(size);
        // The scene is copied in one block, which relies on both sides holding width x height
        // samples with no padding between rows.
        std::memcpy(raw.data, data.data(), data.size());
    } else {
        std::vector<uint16_t> data = SceneSamples(size, 12);
        std::memcpy(raw.data, data.data(), data.size() * 2);
    }
    cv::Mat out;
    // This untimed conversion allocates `out`; the calls in the loop find it with the right size
    // and type and reuse it.
    cv::cvtColor(raw, out, cv::COLOR_BayerRG2BGR);
    for (auto _ : state) {
        cv::cvtColor(raw, out, cv::COLOR_BayerRG2BGR);
        benchmark::DoNotOptimize(out.data);
    }
}

// Registers the pairs for each standard frame size. The bodies capture `size` by value, so they do
// not depend on the loop variable still being alive when they run.
VANDREL_ISP_BENCH(DemosaicBasic) {
    for (FrameSize size : StandardFrames()) {
        AddComparison(
            {"demosaic basic 8 -> RGB24", "cv::cvtColor BayerRG2BGR 8U", size, 4.0},
            [=](benchmark::State& s) { DemosaicByteBody(s, size, true); },
            [=](benchmark::State& s) { OpenCvBayer(s, size, CV_8UC1); });
        // The plain rows differ from the ones above only in passing simd = false, so the two rows
        // together show what the vector code gains against the same reference.
        AddComparison(
            {"demosaic basic 8 -> RGB24 plain", "cv::cvtColor BayerRG2BGR 8U", size, 4.0},
            [=](benchmark::State& s) { DemosaicByteBody(s, size, false); },
            [=](benchmark::State& s) { OpenCvBayer(s, size, CV_8UC1); });
        AddComparison(
            {"demosaic basic 12in16 -> RGB48", "cv::cvtColor BayerRG2BGR 16U", size, 8.0},
            [=](benchmark::State& s) { DemosaicUshortBody(s, size, true); },
            [=](benchmark::State& s) { OpenCvBayer(s, size, CV_16UC1); });
        AddComparison(
            {"demosaic basic 12in16 -> RGB48 plain", "cv::cvtColor BayerRG2BGR 16U", size, 8.0},
            [=](benchmark::State& s) { DemosaicUshortBody(s, size, false); },
            [=](benchmark::State& s) { OpenCvBayer(s, size, CV_16UC1); });
    }
    // LibRaw's bilinear development of the large frame, for scale: it includes its
    // whole processing chain, not only the interpolation.
    // The two sides do different work: the table shows both times, no ratio.
    Comparison whole{"demosaic basic 12in16 -> RGB48", "LibRaw dcraw_process q0 (whole chain)",
                     kFrameLarge, 8.0};
    // Naming the stages of each side records that the reference does more than interpolate, which
    // is why its time must not be read as a demosaic time.
    whole.oursStages = {"bilinear demosaic"};
    whole.referenceStages = {"unpack", "scaling", "bilinear demosaic", "colour conversion",
                             "gamma"};
    AddComparison(
        whole, [](benchmark::State& s) { DemosaicUshortBody(s, kFrameLarge, true); },
        [](benchmark::State& s) {
            std::vector<uint16_t> raw = SceneSamples(kFrameLarge, 12);
            for (auto _ : s) {
                // SkipWithError does not leave the loop by itself, so the break is needed to stop
                // after a refused frame.
                if (!LibRawDevelop(raw, kFrameLarge, 12, LIBRAW_OPENBAYER_RGGB, 0)) {
                    s.SkipWithError("LibRaw refused the frame");
                    break;
                }
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
