// The camera base's frame roads at 1920 x 1080: dark-field subtraction
// beside OpenCV's saturating subtract, one accumulation step beside
// cv::add into 16-bit sums, and createImage beside a memcpy of the frame.
#include <opencv2/core.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "camera/camera.h"
#include "camera/dfc.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kHd{1920, 1080};

// 1920 x 3 is a multiple of 4: frame rows and dark rows have the same length.
size_t HdBytes() {
    return static_cast<size_t>(kHd.width) * 3 * kHd.height;
}

VANDREL_ISP_BENCH(CameraFrameRoads) {
    AddComparison(
        {"dark-field correction 8UC3", "cv::subtract 8UC3", kHd, 1.5},
        [](benchmark::State& state) {
            ZxDfc dfc;
            dfc.initDfc(kHd.width, kHd.height, 1, nullptr, nullptr);
            std::vector<uint8_t> dark(RandomBytes(HdBytes(), 3));
            for (uint8_t& b : dark) b /= 8;
            dfc.dfcRender(dark.data());
            dfc.enableDfc(true);
            std::vector<uint8_t> frame(RandomBytes(HdBytes(), 5));
            for (auto _ : state) {
                dfc.dfc(frame.data());
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            std::vector<uint8_t> dark(RandomBytes(HdBytes(), 3));
            std::vector<uint8_t> frame(RandomBytes(HdBytes(), 5));
            cv::Mat d(kHd.height, kHd.width, CV_8UC3, dark.data());
            cv::Mat f(kHd.height, kHd.width, CV_8UC3, frame.data());
            for (auto _ : state) {
                cv::subtract(f, d, f);
                benchmark::ClobberMemory();
            }
        });
    AddComparison(
        {"dark-field accumulation step", "cv::add into CV_16UC3", kHd, 1.5},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 7);
            ZxDfc dfc;
            dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
            int n = 0;
            for (auto _ : state) {
                if (++n == ZxDfc::kMaxFrames) {
                    state.PauseTiming();
                    dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
                    dfc.initDfc(kHd.width, kHd.height, ZxDfc::kMaxFrames, nullptr, nullptr);
                    n = 1;
                    state.ResumeTiming();
                }
                dfc.dfcRender(frame.data());
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 7);
            cv::Mat f(kHd.height, kHd.width, CV_8UC3, const_cast<uint8_t*>(frame.data()));
            cv::Mat sums = cv::Mat::zeros(kHd.height, kHd.width, CV_16UC3);
            for (auto _ : state) {
                cv::add(sums, f, sums, cv::noArray(), CV_16UC3);
                benchmark::ClobberMemory();
            }
        });
    AddComparison(
        {"createImage RGB888", "memcpy of the frame", kHd, 1.3},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 9);
            for (auto _ : state) {
                QImage image = ZxCamera::createImage(frame.data(), kHd.width, kHd.height,
                                                     QImage::Format_RGB888);
                benchmark::DoNotOptimize(image.constBits());
            }
        },
        [](benchmark::State& state) {
            const std::vector<uint8_t>& frame = RandomBytes(HdBytes(), 9);
            for (auto _ : state) {
                // A fresh buffer each time, as an image is, left unfilled.
                std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
                std::memcpy(copy.get(), frame.data(), frame.size());
                benchmark::DoNotOptimize(copy.get());
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
