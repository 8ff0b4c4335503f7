// Motion-JPEG frames into the frame buffer's rows: the same pixels as
// libturbojpeg decodes, straight into padded rows, with or without the
// Huffman tables; damaged frames fail or decode without harm and leave the
// decoder working; the capture object takes only frames of the stream's size.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <vector>

#include "camera/base/bitmap_header.h"
#include "camera/uvc/uvc_mjpeg_decoder.h"
#include "camera/uvc/uvc_v4l2_backend.h"
#include "camera/uvc/zxscmos_oc.h"
#include "tests/app/camera/uvc/uvc_v4l2_support.h"

namespace v4l2test {
namespace {

constexpr int kWidth = 322, kHeight = 242;  // rows padded to 968 bytes
constexpr uint8_t kPadding = 0xAB;

std::vector<uint8_t> reference(const std::vector<uint8_t>& jpeg, int stride) {
    std::vector<uint8_t> out(size_t(stride) * kHeight, kPadding);
    tjhandle handle = tjInitDecompress();
    EXPECT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), out.data(), kWidth, stride, kHeight,
                            TJPF_RGB, 0),
              0);
    tjDestroy(handle);
    return out;
}

TEST(UvcMjpegDecoder, DecodesIntoPaddedRowsAsLibturbojpegDoes) {
    const int stride = frameRowBytes(kWidth);
    ASSERT_GT(stride, 3 * kWidth);
    const std::vector<uint8_t> withTables = v4l2sim::SceneJpeg(kWidth, kHeight, true);
    const std::vector<uint8_t> without = v4l2sim::SceneJpeg(kWidth, kHeight, false);
    ASSERT_LT(without.size(), withTables.size());
    const std::vector<uint8_t> expected = reference(withTables, stride);
    UvcMjpegDecoder decoder;
    for (const std::vector<uint8_t>* jpeg : {&withTables, &without, &withTables}) {
        std::vector<uint8_t> rows(size_t(stride) * kHeight, kPadding);
        int w = 0, h = 0;
        ASSERT_TRUE(decoder.readHeader(jpeg->data(), jpeg->size(), w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        ASSERT_TRUE(decoder.decode(rows.data(), size_t(stride)));
        EXPECT_EQ(rows, expected);  // the padding too: left as it was
    }
    // Rows too short for the image are refused.
    int w = 0, h = 0;
    std::vector<uint8_t> rows(size_t(stride) * kHeight);
    ASSERT_TRUE(decoder.readHeader(without.data(), without.size(), w, h));
    EXPECT_FALSE(decoder.decode(rows.data(), size_t(3 * kWidth - 1)));
}

TEST(UvcMjpegDecoder, DamagedFramesFailOrDecodeAndTheDecoderGoesOn) {
    const std::vector<uint8_t> good = v4l2sim::SceneJpeg(kWidth, kHeight);
    std::vector<uint8_t> scrambled = good;
    for (size_t i = good.size() / 2; i < good.size() - 2; i += 7) scrambled[i] ^= 0x5A;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool header;
    } cases[] = {
        {"nothing", {}, false},
        {"no JPEG image", std::vector<uint8_t>(4000, 0x42), false},
        {"the header only", std::vector<uint8_t>(good.begin(), good.begin() + 300), true},
        {"cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         true},
        {"scrambled data", scrambled, true},
    };
    UvcMjpegDecoder decoder;
    const int stride = frameRowBytes(kWidth);
    std::vector<uint8_t> rows(size_t(stride) * kHeight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        ASSERT_EQ(decoder.readHeader(c.bytes.data(), c.bytes.size(), w, h), c.header);
        if (c.header) decoder.decode(rows.data(), size_t(stride));  // either answer, no harm
        ASSERT_TRUE(decoder.readHeader(good.data(), good.size(), w, h));
        EXPECT_TRUE(decoder.decode(rows.data(), size_t(stride)));
    }
    EXPECT_FALSE(decoder.decode(rows.data(), size_t(stride)));  // no header read since
}

// A frame whose image is not the stream's size is not handed on: a damaged
// header must not size the buffer.
TEST(UvcMjpegDecoder, TheCaptureObjectTakesOnlyImagesOfTheStreamsSize) {
    v4l2sim::Reset();
    PluggedV4l2 plugged;
    plugged.add(specOf(kKind6));
    UvcV4l2Backend backend;
    auto oc = ZXSCMOSOC::init("0547ab01", backend, makeUvcV4l2Transport);
    ASSERT_NE(oc, nullptr);
    int frames = 0;
    oc->installCallBack([](void* c, int, int, void*) { ++*static_cast<int*>(c); }, &frames);
    const std::vector<uint8_t> jpeg = v4l2sim::SceneJpeg(kWidth, kHeight);
    UvcFrame frame{jpeg.data(), kWidth, kHeight, 0, UvcPixels::Mjpeg, jpeg.size()};
    oc->onFrame(frame);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(QSize(oc->videoW(), oc->videoH()), QSize(kWidth, kHeight));
    frame.width = 1280;
    frame.height = 720;
    oc->onFrame(frame);
    EXPECT_EQ(frames, 1);
    frame.data = nullptr;
    oc->onFrame(frame);
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace v4l2test
