// Pixel-format conversions and the stateless conversion call.
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "harness.h"
#include "isp/bayer_order.h"
#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/debayer_buffer.h"
#include "isp/frame_pitch.h"
#include "isp/output/copy_roi_rows.h"
#include "isp/output/shift_to_byte.h"
#include "isp/output/unpack_raw12.h"
#include "isp/output/yuy2_to_rgb.h"

namespace vandrel::bench {
namespace {

// Times conversions on raw buffers: YUV 4:2:2 to RGB, 12-bit unpacking, cropping, and demosaicing
// to bytes. Each Register function adds one comparison for a frame size, with a body for our
// routine and, except for the unpacking, one for a counterpart. Buffers are made before the loop,
// and where the work overwrites its own input, the input is restored in each pass with the timer
// paused. The 5.0 in the YUV header is 2 bytes read plus 3 written per pixel.
void RegisterYuy2(FrameSize size) {
    AddComparison(
        {"Yuy2ToRgb", "cv::cvtColor YUV2BGR_UYVY", size, 5.0},
        [=](benchmark::State& s) {
            const auto in = RandomBytes(size.Pixels() * 2);
            std::vector<uint8_t> out(size.Pixels() * 3);
            for (auto _ : s) {
                Yuy2ToRgb(in.data(), out.data(), size.width, size.height, true);
                benchmark::DoNotOptimize(out.data());
            }
        },
        [=](benchmark::State& s) {
            auto in = RandomBytes(size.Pixels() * 2);
            cv::Mat src(size.height, size.width, CV_8UC2, in.data());
            cv::Mat out;
            for (auto _ : s) {
                cv::cvtColor(src, out, cv::COLOR_YUV2BGR_UYVY);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

void RegisterRaw12(FrameSize size) {
    // Each run unpacks a fresh packed copy; the copy is timed apart and taken off.
    AddComparison(
        {"UnpackRaw12", "", size, 3.5},
        [=](benchmark::State& s) {
            // Two 12-bit samples share three bytes, so 1920x1080 gives 3,110,400. The 3.5 above is
            // these 1.5 bytes read plus 2 written per pixel.
            const size_t packedBytes = size.Pixels() * 3 / 2;
            const auto packed = RandomBytes(packedBytes);
            // Unpacking happens inside this one buffer, so its size comes from the helper that
            // belongs to the routine and not from packedBytes.
            std::vector<uint8_t> buf(UnpackRaw12BufferBytes(size.width, size.height, 0));
            for (auto _ : s) {
                s.PauseTiming();
                std::memcpy(buf.data(), packed.data(), packedBytes);
                s.ResumeTiming();
                UnpackRaw12(buf.data(), buf.size(), 0, size.width, size.height, true);
                benchmark::DoNotOptimize(buf.data());
            }
        },
        nullptr);
}

void RegisterCrop(FrameSize size) {
    // A centred crop of half the width and height out of a RAW16 frame.
    const CropRect crop{size.width / 4, size.height / 4, size.width / 2, size.height / 2};
    // A quarter of the pixels at 2 bytes each, counted once for reading and once for writing,
    // makes 1.0 byte per frame pixel.
    const double cropShare = 0.25 * 2 * 2;  // crop bytes read + written per frame pixel
    AddComparison(
        {"CopyRoiRows RAW16 half crop", "memmove of the crop rows", size, cropShare},
        [=](benchmark::State& s) {
            const auto frame = RandomBytes(size.Pixels() * 2);
            std::vector<uint8_t> buf(frame);
            for (auto _ : s) {
                // The crop moves data onto itself; refreshing the frame is untimed.
                s.PauseTiming();
                std::memcpy(buf.data(), frame.data(), frame.size());
                s.ResumeTiming();
                CopyRoiRows(buf.data(), buf.size(), size.width, size.height, crop, 2, 0);
                benchmark::DoNotOptimize(buf.data());
            }
        },
        [=](benchmark::State& s) {
            const auto frame = RandomBytes(size.Pixels() * 2);
            std::vector<uint8_t> buf(frame);
            const size_t fullRow = size_t(size.width) * 2, cropRow = size_t(crop.width) * 2;
            for (auto _ : s) {
                s.PauseTiming();
                std::memcpy(buf.data(), frame.data(), frame.size());
                s.ResumeTiming();
                // For 1920x1080, fullRow is 3840 and cropRow 1920, so the crop at (480, 270)
                // starts at byte 3840 * 270 + 960 = 1,037,760.
                const uint8_t* from = buf.data() + fullRow * crop.y + size_t(crop.x) * 2;
                for (int j = 0; j < crop.height; ++j) {
                    // Rows close up to cropRow apart, lowest first. At 1920x1080 the 1,036,800
                    // packed bytes end before the source begins; for a crop nearer the top,
                    // ascending order and memmove would still keep unread rows intact.
                    std::memmove(buf.data() + cropRow * j, from + fullRow * j, cropRow);
                }
                benchmark::DoNotOptimize(buf.data());
            }
        });
}

void RegisterDeBayer(FrameSize size) {
    AddComparison(
        {"DeBayerBuffer RGGB 12 -> 24", "DemosaicBasicUshort + ShiftToByte", size, 4.0},
        [=](benchmark::State& s) {
            const auto raw = SceneSamples(size, 12);
            std::vector<uint8_t> out(BytePitch(size.width, 3) * size.height);
            for (auto _ : s) {
                DeBayerBuffer(kFourCcRggb, size.width, size.height, raw.data(), out.data(), 12, 24,
                              true);
                benchmark::DoNotOptimize(out.data());
            }
        },
        [=](benchmark::State& s) {
            const auto raw = SceneSamples(size, 12);
            // This pitch counts 16-bit samples, while the one for out counts bytes.
            std::vector<uint16_t> scratch(UshortPitch(size.width, 3) * size.height);
            std::vector<uint8_t> out(BytePitch(size.width, 3) * size.height);
            for (auto _ : s) {
                // The reference is the project's own two-step path through a 16-bit scratch frame,
                // so the ratio sets the single call against its separate parts and not against
                // OpenCV.
                DemosaicBasicUshort(kBayerRggb, BayerChannelMapFor(true), size.width, size.height,
                                    raw.data(), scratch.data(), 12, 3, false, true);
                // Has to follow the demosaic, whose scratch output it reads; the source depth 12
                // matches the depth passed there.
                ShiftToByte(scratch.data(), out.data(), size.width, size.height, 3, 12, true);
                benchmark::DoNotOptimize(out.data());
            }
        });
}

VANDREL_ISP_BENCH(PixelFormats) {
    for (FrameSize size : StandardFrames()) {
        RegisterYuy2(size);
        RegisterRaw12(size);
        RegisterCrop(size);
        RegisterDeBayer(size);
    }
}

}  // namespace
}  // namespace vandrel::bench
