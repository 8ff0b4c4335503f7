// White-balance tables on raw data against the memory floor, and the black
// balance against cv::subtract (saturating, 16U). Raw frames are the camera's
// full frame, larger than the caches.
#include <opencv2/core.hpp>

#include <vector>

#include "harness.h"
#include "isp/balance/black_balance.h"
#include "isp/balance/wb_lut.h"

namespace vandrel::bench {
namespace {

// Each entry picks one of the three tables or offsets passed along with it; the two middle sites
// share number 1.
constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

cv::Mat RawFrame(FrameSize size, int depth, int maxValue) {
    cv::Mat m(size.height, size.width, depth);
    // The upper bound of cv::randu is exclusive, so the + 1 lets maxValue itself occur: 4096 gives
    // 0 to 4095.
    cv::randu(m, 0, maxValue + 1);
    return m;
}

template <typename T>
BenchBody ApplyWbLut(FrameSize size, bool simd = true) {
    // Captures by copy, because the body runs after the registering function has returned.
    return [=](benchmark::State& state) {
        constexpr bool kWide = sizeof(T) == 2;
        cv::Mat raw = RawFrame(size, kWide ? CV_16U : CV_8U, kWide ? 4095 : 255);
        std::vector<T> t[3];
        // One entry for every value the sample type can hold, so no sample can index past the end,
        // even though the 16-bit frame stays within 12 bits.
        for (auto& v : t) v.assign(kWide ? 65536 : 256, 0);
        const WbLutParams p{{300, 256, 520}, {256, 256, 256}, uint8_t(kWide ? 12 : 8), false};
        if constexpr (kWide) {
            UpdateWbLutUshort(p, t[0].data(), t[1].data(), t[2].data());
        } else {
            UpdateWbLutByte(p, t[0].data(), t[1].data(), t[2].data());
        }
        // The tables saturate at the top value, so repeated passes stay in range.
        for (auto _ : state) {
            if constexpr (kWide) {
                ApplyWbLutUshort(kRggb, t[0].data(), t[1].data(), t[2].data(), size.width,
                                 size.height, raw.ptr<uint16_t>());
            } else {
                // Only the byte routine takes the simd choice; the 16-bit branch ignores it.
                ApplyWbLutByte(kRggb, t[0].data(), t[1].data(), t[2].data(), size.width,
                               size.height, raw.ptr<uint8_t>(), simd);
            }
            benchmark::ClobberMemory();
        }
    };
}

VANDREL_ISP_BENCH(Balance) {
    // The last number of each entry is bytes of traffic per pixel: 2 read and 2 written for 16-bit
    // samples, 1 and 1 for bytes. Entries with an empty reference name pass nullptr, having no
    // OpenCV side.
    const FrameSize size = kFrameLarge;
    // In place: each sample read and written once.
    AddComparison({"ApplyWbLutUshort 12-bit raw", "", size, 4.0}, ApplyWbLut<uint16_t>(size),
                  nullptr);
    AddComparison({"ApplyWbLutByte 8-bit raw", "", size, 2.0}, ApplyWbLut<uint8_t>(size), nullptr);
    AddComparison({"ApplyWbLutByte 8-bit raw (plain)", "", size, 2.0},
                  ApplyWbLut<uint8_t>(size, false), nullptr);
    AddComparison(
        {"ApplyBlackBalanceUshort 12-bit raw", "cv::subtract(m, 64) 16U", size, 4.0},
        [=](benchmark::State& state) {
            // Each side makes its own frame, since both work in place and would otherwise start
            // from the other's output.
            cv::Mat raw = RawFrame(size, CV_16U, 4095);
            const uint16_t offsets[3] = {64, 60, 70};
            for (auto _ : state) {
                ApplyBlackBalanceUshort(kRggb, offsets, size.width, size.height,
                                        raw.ptr<uint16_t>());
                benchmark::ClobberMemory();
            }
        },
        [=](benchmark::State& state) {
            cv::Mat raw = RawFrame(size, CV_16U, 4095);
            for (auto _ : state) {
                // Saturating 16U arithmetic stops at 0 instead of wrapping, so 40 - 64 gives 0 and
                // repeated passes stay in range.
                cv::subtract(raw, cv::Scalar(64), raw);
                benchmark::ClobberMemory();
            }
        });
}

}  // namespace
}  // namespace vandrel::bench
