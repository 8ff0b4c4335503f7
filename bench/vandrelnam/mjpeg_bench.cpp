// The MJPEG decoder at 1920 x 1080 beside tjDecompress2 with the same
// output, and Qt's JPEG reader on the same frame for comparison.
#include <turbojpeg.h>

#include <QImage>
#include <vector>

#include "harness.h"
#include "vandrelnam.h"

namespace vandrel::bench {
namespace {

// Compares two JPEG decoders with the same TurboLoop baseline, with one shared image from Jpeg()
// as input. Row gives the bytes of a BGR24 row padded to a multiple of 4: a width of 1920 needs
// 5760 and no padding, while 1921 needs 5763 and gets 5764. The BGR24 decoders write into buffers
// sized with it.
size_t Row(int width) {
    return (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
}

// A camera-like frame encoded once (4:2:2, quality 90, as MJPEG cameras send).
const std::vector<uint8_t>& Jpeg() {
    // The first caller pays for the encoding. The loops below fetch the reference before they
    // start timing, so that cost stays out of the results.
    static const std::vector<uint8_t> jpeg = [] {
        const std::vector<uint8_t>& scene = SceneBytes({kFrameHd.width * 3, kFrameHd.height});
        tjhandle encoder = tjInitCompress();
        // A null buffer makes TurboJPEG allocate the output itself, so it is copied into the
        // vector and then released with tjFree.
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(encoder, scene.data(), kFrameHd.width, kFrameHd.width * 3, kFrameHd.height,
                    TJPF_BGR, &out, &size, TJSAMP_422, 90, 0);
        std::vector<uint8_t> bytes(out, out + size);
        tjFree(out);
        tjDestroy(encoder);
        return bytes;
    }();
    return jpeg;
}

// The decoder and the output buffer are made once, so only decoding is timed.
void TurboLoop(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = Jpeg();
    std::vector<uint8_t> out(Row(kFrameHd.width) * kFrameHd.height);
    tjhandle decoder = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress2(decoder, jpeg.data(), jpeg.size(), out.data(), kFrameHd.width,
                      static_cast<int>(Row(kFrameHd.width)), kFrameHd.height, TJPF_BGR, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(decoder);
}

VANDREL_ISP_BENCH(MjpegDecoder) {
    AddComparison(
        {"MJPEG decode -> BGR24", "tjDecompress2", kFrameHd, 3.0},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& jpeg = Jpeg();
            std::vector<uint8_t> out(Row(kFrameHd.width) * kFrameHd.height);
            HOrvixnamDecoder decoder = MJPGDecoderOpen();
            int32_t w = 0, h = 0;
            for (auto _ : state) {
                if (MJPGDecoderDecode(decoder, jpeg.data(), jpeg.size(), out.data(), out.size(), 0,
                                      &w, &h) != 0) {
                    state.SkipWithError("decode failed");
                    // Leaves the loop rather than the function, so the decoder is still closed.
                    break;
                }
                benchmark::DoNotOptimize(out.data());
            }
            MJPGDecoderClose(decoder);
        },
        TurboLoop);
    AddComparison(
        {"Qt JPEG reader (QImage::loadFromData)", "tjDecompress2", kFrameHd, 3.0},
        [](benchmark::State& state) {
            const std::vector<uint8_t>& jpeg = Jpeg();
            for (auto _ : state) {
                // A new image each time puts its pixel allocation and release inside the timing,
                // unlike the baseline, which reuses one buffer.
                QImage image;
                image.loadFromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPG");
                benchmark::DoNotOptimize(image.constBits());
            }
        },
        TurboLoop);
}

}  // namespace
}  // namespace vandrel::bench
