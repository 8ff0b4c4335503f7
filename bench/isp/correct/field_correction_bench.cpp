// Flat-field, dark-field and offset subtraction beside their OpenCV
// counterparts, and against the memory floor (a copy of the same traffic).
#include <opencv2/core.hpp>

#include "base/aligned_buffer.h"
#include "base/simd_switches.h"
#include "isp/balance/subtract_offset.h"
#include "isp/correct/dark_field.h"
#include "isp/correct/flat_field.h"
#include "side_by_side.h"

namespace vandrel::bench {
namespace {

// The comma expression exists for its call: InitSimdSwitches runs during static initialisation,
// before any benchmark, and the constant is simply true.
const bool kSimdRead = (InitSimdSwitches(), true);

std::vector<uint32_t> Gains(size_t n) {
    std::mt19937 rng(3);
    std::vector<uint32_t> g(n);
    // Gains run from 3072 to 5119, which in Q12 (4096 is 1.0) means 0.75 to just under 1.25, so
    // the frame is both darkened and brightened. The fixed seed repeats them in every run.
    for (auto& v : g) v = 3072 + rng() % 2048;
    return g;
}

// u16 x u32 Q12 beside cv::multiply with scale 1/4096 to 16U (saturating).
void FfcUshort(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    std::vector<uint16_t> frame = Scene<uint16_t>(size.width, size.height, 12);
    const std::vector<uint32_t> gain = Gains(n);
    // A header over frame, not a copy. ApplyFfcUshort has no other output and rewrites those
    // samples, while cv::multiply only reads them and writes to dst.
    const cv::Mat src(size.height, size.width, CV_16UC1, frame.data());
    // OpenCV gets the unsigned gains as signed 32-bit. That changes nothing, since they stay far
    // below 2^31.
    const cv::Mat g(size.height, size.width, CV_32SC1, const_cast<uint32_t*>(gain.data()));
    cv::Mat dst(size.height, size.width, CV_16UC1);
    // Both sides scale by gain / 4096: a sample of 1000 with gain 3072 becomes 750.
    SideBySide(
        state, n,
        [&] { ApplyFfcUshort(size.width, size.height, frame.data(), 12, gain.data(), true); },
        [&] { cv::multiply(src, g, dst, 1.0 / 4096, CV_16U); });
}

void FfcByte(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    std::vector<uint8_t> frame = Scene<uint8_t>(size.width, size.height, 8);
    const std::vector<uint32_t> gain = Gains(n);
    const cv::Mat src(size.height, size.width, CV_8UC1, frame.data());
    const cv::Mat g(size.height, size.width, CV_32SC1, const_cast<uint32_t*>(gain.data()));
    cv::Mat dst(size.height, size.width, CV_8UC1);
    // The 8U result saturates in cv::multiply: 240 with gain 5119 would be about 300 and is stored
    // as 255.
    SideBySide(
        state, n,
        [&] { ApplyFfcByte(size.width, size.height, frame.data(), 8, gain.data(), true); },
        [&] { cv::multiply(src, g, dst, 1.0 / 4096, CV_8U); });
}

void FfcUshortFloor(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    std::vector<uint16_t> frame = Scene<uint16_t>(size.width, size.height, 12);
    const std::vector<uint32_t> gain = Gains(n);
    // Bytes moved per pixel: 2 for the sample read, 2 for the sample written and 4 for the gain.
    CopyFloor floor(n * (2 + 2 + 4));
    // The copy takes the place OpenCV's call has in the other benchmarks, so the routine is set
    // against plain memory traffic.
    SideBySide(
        state, n,
        [&] { ApplyFfcUshort(size.width, size.height, frame.data(), 12, gain.data(), true); },
        floor);
}

// Saturating subtraction of the dark frame beside cv::subtract (16U saturates).
template <typename Sample>
void Dfc(benchmark::State& state, Size size, int cvType, int depth) {
    const size_t n = size.Pixels();
    AlignedBuffer frameStore = AllocateAligned(n * sizeof(Sample));
    AlignedBuffer darkStore = AllocateAligned(n * sizeof(Sample));
    auto* frame = reinterpret_cast<Sample*>(frameStore.get());
    auto* dark = reinterpret_cast<Sample*>(darkStore.get());
    const std::vector<Sample> scene = Scene<Sample>(size.width, size.height, depth);
    std::copy(scene.begin(), scene.end(), frame);
    // Dark values cycle through 0 to 6. A period of 7 shares no factor with a power-of-two vector
    // width, so neighbouring vectors get different patterns.
    for (size_t i = 0; i < n; ++i) dark[i] = static_cast<Sample>(i % 7);
    const cv::Mat src(size.height, size.width, cvType, frame);
    const cv::Mat d(size.height, size.width, cvType, dark);
    cv::Mat dst(size.height, size.width, cvType);
    SideBySide(
        state, n,
        [&] {
            // The branch has to be constexpr: the one not taken is discarded for this Sample, so
            // its pointer types need not match the other routine's parameters.
            if constexpr (sizeof(Sample) == 2)
                ApplyDfcUshort(size.width, size.height, frame, dark, true);
            else
                ApplyDfcByte(size.width, size.height, frame, dark, true);
        },
        [&] { cv::subtract(src, d, dst); });
}

void DfcUshort(benchmark::State& state, Size size) {
    // Sample type, OpenCV type and depth must agree, because Dfc wraps the same memory in a
    // cv::Mat using cvType. A mismatch would make OpenCV read the wrong number of bytes.
    Dfc<uint16_t>(state, size, CV_16UC1, 12);
}
void DfcByte(benchmark::State& state, Size size) {
    Dfc<uint8_t>(state, size, CV_8UC1, 8);
}

void DfcUshortFloor(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    AlignedBuffer frameStore = AllocateAligned(n * 2), darkStore = AllocateAligned(n * 2);
    auto* frame = reinterpret_cast<uint16_t*>(frameStore.get());
    auto* dark = reinterpret_cast<uint16_t*>(darkStore.get());
    std::fill(frame, frame + n, 1000);
    std::fill(dark, dark + n, 3);
    // 2 bytes each for the sample read, the dark value read and the result written.
    CopyFloor floor(n * 6);
    SideBySide(
        state, n, [&] { ApplyDfcUshort(size.width, size.height, frame, dark, true); }, floor);
}

void OffsetUshort(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    AlignedBuffer store = AllocateAligned(n * 2);
    auto* frame = reinterpret_cast<uint16_t*>(store.get());
    // Starts high because each pass takes 1 off the same samples: 60000 passes go by before they
    // reach 0.
    std::fill(frame, frame + n, 60000);
    const cv::Mat mat(size.height, size.width, CV_16UC1, frame);
    cv::Mat dst(size.height, size.width, CV_16UC1);
    // Calls the Avx2 routine by name; unlike the field corrections above, it takes no switch
    // argument.
    SideBySide(
        state, n, [&] { SubtractOffsetUshortAvx2(size.width, size.height, frame, 1); },
        [&] { cv::subtract(mat, cv::Scalar(1), dst); });
}

void OffsetUshortFloor(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    AlignedBuffer store = AllocateAligned(n * 2);
    auto* frame = reinterpret_cast<uint16_t*>(store.get());
    std::fill(frame, frame + n, 60000);
    // No second input here, so the floor is only 2 bytes read and 2 written per pixel.
    CopyFloor floor(n * 4);
    SideBySide(
        state, n, [&] { SubtractOffsetUshortAvx2(size.width, size.height, frame, 1); }, floor);
}

void OffsetByteFloor(benchmark::State& state, Size size) {
    const size_t n = size.Pixels();
    AlignedBuffer store = AllocateAligned(n);
    std::fill(store.get(), store.get() + n, 200);
    // One byte read and one written per pixel.
    CopyFloor floor(n * 2);
    SideBySide(
        state, n, [&] { SubtractOffsetByteAvx2(size.width, size.height, store.get(), 1); }, floor);
}

// The second macro argument becomes part of the benchmark's name, as in FfcUshort/large, and the
// third is passed on as size.
BENCHMARK_CAPTURE(FfcUshort, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FfcUshort, hd, kHd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FfcUshortFloor, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FfcByte, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DfcUshort, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DfcUshort, hd, kHd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DfcByte, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DfcUshortFloor, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OffsetUshort, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OffsetUshortFloor, large, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OffsetByteFloor, large, kLarge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vandrel::bench
