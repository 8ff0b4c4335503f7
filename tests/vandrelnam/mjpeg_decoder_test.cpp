// The MJPEG decoder against frames libjpeg-turbo encodes here.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <vector>

#include "vandrelnam.h"
#include "video_file_reader.h"

namespace {

// Quality 100 and 4:4:4 sampling keep the loss small enough for the caller's narrow tolerance,
// since no colour is averaged over neighbouring pixels. The source rows must have the padded
// length of vntest::PaddedRow.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& bgr, int width, int height) {
    tjhandle encoder = tjInitCompress();
    // A null pointer with size 0 makes TurboJPEG allocate the output, which is why it is copied
    // out and released with tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(encoder, bgr.data(), width, static_cast<int>(vntest::PaddedRow(width)),
                          height, TJPF_BGR, &jpeg, &size, TJSAMP_444, 100, 0),
              0);
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return out;
}

TEST(MjpegDecoderTest, DecodesToBgrRowsOfThePitchAsked) {
    HOrvixnamDecoder decoder = MJPGDecoderOpen();
    ASSERT_NE(decoder, nullptr);
    // One decoder serves all the sizes in turn. A width of 33 gives 99 colour bytes, which is no
    // multiple of four, so padding matters; pitch 0 asks for the padded row, and 120 for a longer
    // one.
    const struct { int width, height, pitch; } cases[] = {{64, 48, 0}, {33, 7, 0}, {33, 7, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " pitch " + std::to_string(c.pitch));
        const auto source = vntest::NumberedFrame(c.width, c.height, 2);
        const auto jpeg = Encode(source, c.width, c.height);
        int32_t w = 0, h = 0;
        // Without an output buffer the call still succeeds and reports the size, so a caller can
        // learn how much room to allocate.
        EXPECT_EQ(MJPGDecoderDecode(decoder, jpeg.data(), jpeg.size(), nullptr, 0, c.pitch, &w, &h),
                  0);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const size_t row = c.pitch ? size_t(c.pitch) : vntest::PaddedRow(c.width);
        std::vector<uint8_t> out(row * c.height, 0);
        ASSERT_EQ(MJPGDecoderDecode(decoder, jpeg.data(), jpeg.size(), out.data(), out.size(),
                                    c.pitch, &w, &h),
                  0);
        // JPEG is lossy, so the largest difference of any colour byte is measured instead of
        // equality. Source and output rows are indexed by their own lengths, and the padding is
        // not compared.
        int worst = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * 3; ++x)
                worst = std::max(worst, std::abs(int(out[row * y + x]) -
                                                 int(source[vntest::PaddedRow(c.width) * y + x])));
        EXPECT_LE(worst, 4);
    }
    MJPGDecoderClose(decoder);
}

TEST(MjpegDecoderTest, BadDataOrRoomIsRefused) {
    HOrvixnamDecoder decoder = MJPGDecoderOpen();
    ASSERT_NE(decoder, nullptr);
    const auto jpeg = Encode(vntest::NumberedFrame(16, 16, 0), 16, 16);
    std::vector<uint8_t> out(vntest::PaddedRow(16) * 16);
    const std::vector<uint8_t> garbage(200, 0x5A);
    // Only the first 40 bytes of a valid JPEG remain: it starts correctly but ends early. The
    // check below accepts any nonzero result for it.
    auto truncated = jpeg;
    truncated.resize(40);
    int32_t w = 0, h = 0;
    EXPECT_EQ(MJPGDecoderDecode(decoder, garbage.data(), garbage.size(), out.data(), out.size(), 0,
                                &w, &h),
              -1);
    EXPECT_EQ(MJPGDecoderDecode(decoder, nullptr, 10, out.data(), out.size(), 0, &w, &h), -1);
    // One byte too few is already refused with -2, the code for lack of room, which differs from
    // the -1 for bad data. A pitch of 10 gets -2 as well, as 16 pixels need 48 bytes.
    EXPECT_EQ(
        MJPGDecoderDecode(decoder, jpeg.data(), jpeg.size(), out.data(), out.size() - 1, 0, &w, &h),
        -2);
    EXPECT_EQ(
        MJPGDecoderDecode(decoder, jpeg.data(), jpeg.size(), out.data(), out.size(), 10, &w, &h),
        -2)
        << "a pitch shorter than a row";
    EXPECT_NE(MJPGDecoderDecode(decoder, truncated.data(), truncated.size(), out.data(), out.size(),
                                0, &w, &h),
              0);
    EXPECT_LT(
        MJPGDecoderDecode(nullptr, jpeg.data(), jpeg.size(), out.data(), out.size(), 0, &w, &h), 0);
    MJPGDecoderClose(decoder);
    // Closing a null decoder must simply return.
    MJPGDecoderClose(nullptr);
}

}  // namespace
