// The view's copy of the canvas: getData of a 1920 x 1080 view from a canvas of
// eight frame sizes (10240 x 7680) beside a bare cv::resize of the same region
// into the same layout, zoomed out, at 1:1, zoomed in and for the overview.
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <vector>

#include "bench_scenes.h"
#include "fylmora/livestitch/zxblend.h"
#include "harness.h"

namespace vandrel::bench {
namespace {

constexpr FrameSize kView{1920, 1080};

// Builds the canvas on the first call and keeps it for the rest of the program, so both sides of
// every comparison read the same pixels. Callers fetch it before their timing loop, which keeps
// the 64 writes below out of the figures.
fylmora::CZxBlend& LargeCanvas() {
    static const std::unique_ptr<fylmora::CZxBlend> canvas = [] {
        auto c = std::make_unique<fylmora::CZxBlend>(fylmora::FormatRgb24, 1280, 960, 10240, 7680,
                                                     cv::Point(5120, 3840), 0, nullptr, nullptr);
        const auto& frames = Pan1280().frames;
        cv::Mat mask(960, 1280, CV_8UC1, cv::Scalar(255));
        // Tiles the canvas edge to edge, 8 frames across and 8 down: i = 13 goes to column 5, row
        // 1, at (6400, 960), and i = 63 at (8960, 6720) ends exactly at 10240 x 7680. The modulo
        // reuses the scene's frames when there are fewer than 64.
        for (int i = 0; i < 64; ++i) {
            // A plain cv::Mat copy would share pixels with the scene other benchmarks use; the
            // clone keeps those out of reach of the call.
            cv::Mat frame = frames[static_cast<size_t>(i) % frames.size()].clone();
            c->readAndWrite(frame, mask, (i % 8) * 1280, (i / 8) * 960, false);
        }
        return c;
    }();
    return *canvas;
}

struct View {
    const char* name;
    cv::Rect region;  // width 0: the whole canvas
    cv::Size size;
    int interpolation;  // -1: the sizes are equal
};

void Register(const View& v) {
    const cv::Rect region = v.region.width == 0 ? cv::Rect(0, 0, 10240, 7680) : v.region;
    // Canvas bytes read per output pixel: 12 at zoom 1/2, 3 at 1:1, 0.75 at zoom 2 and about 85.3
    // for the overview. The 3.0 added below is the output pixel written.
    const double read = 3.0 * region.area() / (static_cast<double>(v.size.area()));
    const FrameSize size{v.size.width, v.size.height};
    const std::string reference =
        v.interpolation < 0
            ? "cv::Mat::copyTo"
            : std::string("cv::resize ") +
                  (v.interpolation == cv::INTER_AREA ? "INTER_AREA" : "INTER_LINEAR");
    AddComparison(
        {std::string("fylmora getData ") + v.name, reference, size, read + 3.0},
        [v](benchmark::State& state) {
            fylmora::CZxBlend& canvas = LargeCanvas();
            const int stride = fylmora::defaultStride(v.size.width, 24);
            std::vector<uchar> buffer(static_cast<size_t>(stride) * v.size.height);
            for (auto _ : state) {
                benchmark::DoNotOptimize(canvas.getData(buffer.data(), v.size.width, v.size.height,
                                                        v.region.x, v.region.y, v.region.width,
                                                        v.region.height));
                benchmark::ClobberMemory();
            }
        },
        [v, region](benchmark::State& state) {
            const fylmora::CZxBlend::CanvasLayout layout = LargeCanvas().canvasLayout();
            // A header over the canvas's own memory, without a copy. The constructor takes a
            // non-const pointer, hence the cast; the loop only reads through it.
            const cv::Mat canvas(layout.height, layout.width, CV_8UC3,
                                 const_cast<unsigned char*>(layout.data), layout.step);
            const int stride = fylmora::defaultStride(v.size.width, 24);
            std::vector<uchar> buffer(static_cast<size_t>(stride) * v.size.height);
            // Size and type already match what copyTo and resize produce, so neither reallocates,
            // and the rows land in the buffer at the stride getData is given.
            cv::Mat out(v.size, CV_8UC3, buffer.data(), stride);
            for (auto _ : state) {
                if (v.interpolation < 0) {
                    canvas(region).copyTo(out);
                } else {
                    cv::resize(canvas(region), out, v.size, 0, 0, v.interpolation);
                }
                benchmark::ClobberMemory();
            }
        });
}

VANDREL_ISP_BENCH(FylmoraGetData) {
    const View views[] = {
        {"zoom 1/2", {2560, 1920, 3840, 2160}, {1920, 1080}, cv::INTER_AREA},
        {"zoom 1", {2560, 1920, 1920, 1080}, {1920, 1080}, -1},
        {"zoom 2", {2560, 1920, 960, 540}, {1920, 1080}, cv::INTER_LINEAR},
        {"overview", {0, 0, 0, 0}, {1920, 1440}, cv::INTER_AREA},
    };
    for (const View& v : views) Register(v);
}

}  // namespace
}  // namespace vandrel::bench
