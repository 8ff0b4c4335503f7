// The network camera's red-blue swap of a 1920 x 1080 frame in place, in the
// frame buffer's 4-byte-padded rows, beside OpenCV's cvtColor doing the same
// swap in place on the same buffer.
#include <opencv2/imgproc.hpp>

#include <vector>

#include "camera/network/zx_ncamera_swap.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kHd{1920, 1080};
constexpr int kBytesPerRow = (24 * 1920 + 31) / 32 * 4;

std::vector<uint8_t> Frame() {
    const std::vector<uint8_t>& bytes =
        RandomBytes(static_cast<size_t>(kBytesPerRow) * kHd.height, 5);
    return bytes;
}

VANDREL_ISP_BENCH(NetworkFrames) {
    AddComparison(
        {"network frame BGR -> RGB in place", "cv::cvtColor COLOR_BGR2RGB in place", kHd, 6.0},
        [](benchmark::State& state) {
            std::vector<uint8_t> frame = Frame();
            for (auto _ : state) {
                ncam::swapRedBlue(frame.data(), kHd.width, kHd.height);
                benchmark::ClobberMemory();
            }
        },
        [](benchmark::State& state) {
            std::vector<uint8_t> frame = Frame();
            cv::Mat mat(kHd.height, kHd.width, CV_8UC3, frame.data(), kBytesPerRow);
            for (auto _ : state) {
                cv::cvtColor(mat, mat, cv::COLOR_BGR2RGB);
                benchmark::ClobberMemory();
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
