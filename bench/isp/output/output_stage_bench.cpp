// Output-stage routines beside their OpenCV counterparts.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "harness.h"
#include "isp/demosaic/clamp_to_depth.h"
#include "isp/frame_pitch.h"
#include "isp/output/mirror.h"
#include "isp/output/negative.h"
#include "isp/output/rotate.h"
#include "isp/output/shift_to_byte.h"

namespace vandrel::bench {
namespace {

// A 3-channel frame of 12-bit samples with padded rows, as the pipeline holds it,
// and the same pixels as an OpenCV matrix.
struct Frame16 {
    FrameSize size;
    std::vector<uint16_t> data;
    cv::Mat mat;
    // Copies the unpadded scene row by row into a buffer whose rows are pitch samples apart;
    // resize leaves the padding zero. Sample x of row y moves from y * width * channels + x to
    // pitch * y + x.
    explicit Frame16(FrameSize s, int channels = 3) : size(s) {
        std::vector<uint16_t> scene = SceneSamples({s.width * channels, s.height}, 12);
        const size_t pitch = UshortPitch(s.width, channels);
        data.resize(pitch * s.height);
        for (int y = 0; y < s.height; ++y) {
            std::copy_n(&scene[size_t(y) * s.width * channels], size_t(s.width) * channels,
                        &data[pitch * y]);
        }
        // The step is in bytes, hence pitch * 2 for 16-bit samples. clone gives mat its own
        // storage without the row padding, so in-place work on data, or a resize of it, leaves mat
        // untouched.
        mat = cv::Mat(s.height, s.width, CV_16UC(channels), data.data(), pitch * 2).clone();
    }
};

struct Frame8 {
    FrameSize size;
    std::vector<uint8_t> data;
    cv::Mat mat;
    // Built as in Frame16, but a byte pitch is already the step cv::Mat expects, so nothing is
    // doubled.
    explicit Frame8(FrameSize s, int channels = 3) : size(s) {
        std::vector<uint8_t> scene = SceneBytes({s.width * channels, s.height});
        const size_t pitch = BytePitch(s.width, channels);
        data.resize(pitch * s.height);
        for (int y = 0; y < s.height; ++y) {
            std::copy_n(&scene[size_t(y) * s.width * channels], size_t(s.width) * channels,
                        &data[pitch * y]);
        }
        mat = cv::Mat(s.height, s.width, CV_8UC(channels), data.data(), pitch).clone();
    }
};

// Registers four pairs, ours first and the OpenCV call second. The number closing each header is
// bytes read plus written per pixel: 6 + 3 = 9 for 16-bit RGB to bytes, 3 + 3 = 6 for RGB24, 6 + 6
// = 12 for RGB48. The bodies capture size by value, so they do not depend on this call still being
// active.
void RegisterShiftAndNegative(FrameSize size) {
    AddComparison(
        {"ShiftToByte 12 -> 8, RGB", "Mat::convertTo(CV_8U, 1/16)", size, 9.0},
        [=](benchmark::State& s) {
            Frame16 f(size);
            std::vector<uint8_t> out(BytePitch(size.width, 3) * size.height);
            for (auto _ : s) {
                ShiftToByte(f.data.data(), out.data(), size.width, size.height, 3, 12, true);
                benchmark::DoNotOptimize(out.data());
            }
        },
        [=](benchmark::State& s) {
            Frame16 f(size);
            // Declared outside the loop so that the first pass allocates and later passes reuse
            // the buffer.
            cv::Mat out;
            for (auto _ : s) {
                // convertTo rounds and saturates: 1007 / 16 = 62.94 becomes 63, and 4095 / 16 =
                // 255.94 rounds to 256 and is held at 255. A plain right shift by four would give
                // 62 and 255.
                f.mat.convertTo(out, CV_8U, 1.0 / 16);
                benchmark::DoNotOptimize(out.data);
            }
        });
    AddComparison(
        {"NegativeByte RGB24", "cv::bitwise_not 8U", size, 6.0},
        [=](benchmark::State& s) {
            Frame8 f(size);
            for (auto _ : s) {
                // Works in place, so each pass starts from the last one's output, while the OpenCV
                // body reads an unchanged f.mat and writes to out.
                NegativeByte(f.data.data(), size.width, size.height, 3, true);
                benchmark::DoNotOptimize(f.data.data());
            }
        },
        [=](benchmark::State& s) {
            Frame8 f(size);
            cv::Mat out;
            for (auto _ : s) {
                cv::bitwise_not(f.mat, out);
                benchmark::DoNotOptimize(out.data);
            }
        });
    AddComparison(
        {"NegativeUshort 12-bit RGB48", "cv::subtract(Scalar(4095), m) 16U", size, 12.0},
        [=](benchmark::State& s) {
            Frame16 f(size);
            for (auto _ : s) {
                NegativeUshort(f.data.data(), size.width, size.height, 3, 12, true);
                benchmark::DoNotOptimize(f.data.data());
            }
        },
        [=](benchmark::State& s) {
            Frame16 f(size);
            cv::Mat out;
            for (auto _ : s) {
                // 4095 is 2^12 - 1, the 12-bit maximum. Scalar::all puts it in every channel;
                // setting just the first would leave the others subtracting from 0.
                cv::subtract(cv::Scalar::all(4095), f.mat, out);
                benchmark::DoNotOptimize(out.data);
            }
        });
    AddComparison(
        {"ClampToDepth 12-bit RGB48", "cv::min(m, 4095) 16U", size, 12.0},
        [=](benchmark::State& s) {
            Frame16 f(size);
            for (auto _ : s) {
                ClampToDepth(f.data.data(), 12, size.width, size.height, 3);
                benchmark::DoNotOptimize(f.data.data());
            }
        },
        [=](benchmark::State& s) {
            Frame16 f(size);
            cv::Mat out;
            for (auto _ : s) {
                cv::min(f.mat, 4095, out);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

// Mirror and flip of 8-bit and 16-bit RGB frames beside cv::flip.
template <typename Frame, typename T>
void RegisterFlips(FrameSize size, const char* label, double bytesPerPixel,
                   void (*mirror)(uint8_t, int, int, T*, int)) {
    const std::string name = label;
    // cv::flip code 1 reverses the columns and 0 the rows; bits selects the matching mode of our
    // routine, and the labels follow the same test.
    for (int code : {1, 0}) {
        const uint8_t bits = code == 1 ? kMirrorLeftRight : kMirrorRows;
        AddComparison(
            {(code == 1 ? "mirror left-right " : "row flip ") + name,
             code == 1 ? "cv::flip(1)" : "cv::flip(0)", size, bytesPerPixel},
            [=](benchmark::State& s) {
                Frame f(size);
                for (auto _ : s) {
                    mirror(bits, size.width, size.height, f.data.data(), 3);
                    benchmark::DoNotOptimize(f.data.data());
                }
            },
            [=](benchmark::State& s) {
                Frame f(size);
                cv::Mat out;
                for (auto _ : s) {
                    cv::flip(f.mat, out, code);
                    benchmark::DoNotOptimize(out.data);
                }
            });
    }
}

template <typename Frame, typename T>
void RegisterTurns(FrameSize size, const char* label, double bytesPerPixel,
                   bool (*rotate90)(T*, RotateBuffer&, int, int, int),
                   void (*rotate180)(T*, int, int, int)) {
    const std::string name = label;
    AddComparison(
        {"quarter turn " + name, "cv::rotate 90 clockwise", size, bytesPerPixel},
        [=](benchmark::State& s) {
            Frame f(size);
            f.data.resize(f.data.size() + f.data.size() / 4);  // room for the turned pitch
            RotateBuffer scratch;
            int w = size.width, h = size.height;
            for (auto _ : s) {
                rotate90(f.data.data(), scratch, w, h, 3);
                // The turned frame is h wide and w high, so the next pass must be given swapped
                // dimensions: 1920x1080, then 1080x1920, then 1920x1080 again. Passes therefore
                // alternate in orientation, whereas cv::rotate below starts from the same f.mat
                // each time.
                std::swap(w, h);
                benchmark::DoNotOptimize(f.data.data());
            }
        },
        [=](benchmark::State& s) {
            Frame f(size);
            cv::Mat out;
            for (auto _ : s) {
                cv::rotate(f.mat, out, cv::ROTATE_90_CLOCKWISE);
                benchmark::DoNotOptimize(out.data);
            }
        });
    AddComparison(
        {"half turn " + name, "cv::rotate 180", size, bytesPerPixel},
        [=](benchmark::State& s) {
            Frame f(size);
            for (auto _ : s) {
                // A half turn keeps width, height and pitch, so it needs no spare room, scratch
                // buffer or swap.
                rotate180(f.data.data(), size.width, size.height, 3);
                benchmark::DoNotOptimize(f.data.data());
            }
        },
        [=](benchmark::State& s) {
            Frame f(size);
            cv::Mat out;
            for (auto _ : s) {
                cv::rotate(f.mat, out, cv::ROTATE_180);
                benchmark::DoNotOptimize(out.data);
            }
        });
}

// Frame and T have to agree, Frame8 with uint8_t and Frame16 with uint16_t, because the bodies
// pass f.data.data() to a function pointer that takes T*.
VANDREL_ISP_BENCH(OutputStage) {
    for (FrameSize size : StandardFrames()) {
        RegisterShiftAndNegative(size);
        RegisterFlips<Frame8, uint8_t>(size, "RGB24", 6.0, MirrorByte);
        RegisterFlips<Frame16, uint16_t>(size, "RGB48", 12.0, MirrorUshort);
        RegisterTurns<Frame8, uint8_t>(size, "RGB24", 6.0, Rotate90Byte, Rotate180Byte);
        RegisterTurns<Frame16, uint16_t>(size, "RGB48", 12.0, Rotate90Ushort, Rotate180Ushort);
    }
}

}  // namespace
}  // namespace vandrel::bench
