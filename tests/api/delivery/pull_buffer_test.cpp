// The copy-out of queued frames: every (output format, bits) pair, bits 0,
// the row-pitch rules and the bit checks.
#include "api/delivery/pull_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/camera/frame_queues.h"

namespace vandrel {
namespace {

// No source byte can equal this fill. The low four bits of a source byte are k + 1, at most 8 for
// the widest pixel, while 0xEE ends in 14, so a byte still reading 0xEE was not written from a
// source pixel.
constexpr uint8_t kUntouched = 0xEE;

// A source image of `rgb` with rows padded to 4 bytes; byte k of pixel p in
// row y is (y * 64 + p * 16 + k + 1).
std::vector<uint8_t> Source(uint32_t rgb, uint32_t width, uint32_t height) {
    const uint32_t bits = OutputBitsOfRgb(rgb);
    const uint64_t row = RowBytes(width, bits);
    // The row padding keeps the value 0, which differs from kUntouched, so a test can tell padding
    // that was copied from padding that was never written.
    std::vector<uint8_t> image(row * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t p = 0; p < width; ++p)
            for (uint32_t k = 0; k < bits / 8; ++k)
                image[y * row + p * (bits / 8) + k] = static_cast<uint8_t>(y * 64 + p * 16 + k + 1);
    return image;
}

// The frame only points into the image and owns nothing, so the vector has to outlive it and must
// not be resized meanwhile.
PulledFrame Processed(const std::vector<uint8_t>& image, uint32_t rgb, uint32_t w, uint32_t h) {
    PulledFrame frame;
    frame.data = image.data();
    frame.width = w;
    frame.height = h;
    frame.rgb = rgb;
    return frame;
}

// One destination pixel, byte by byte: a digit is that byte of the source
// pixel, 'z' a zero, 'u' left as it was.
struct ConversionCase {
    uint32_t rgb;
    // 0 asks for the depth of the source format itself.
    int32_t bits;
    // One character for each byte of a destination pixel, so the length must be the destination
    // depth divided by 8; the test asserts this before it indexes the string.
    const char* pixel;
};

class PullConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(PullConversion, EachDestinationPixelIsBuiltFromItsSourcePixel) {
    const ConversionCase c = GetParam();
    constexpr uint32_t kWidth = 3, kHeight = 2;
    const std::vector<uint8_t> image = Source(c.rgb, kWidth, kHeight);
    // With bits 0 the expected depth comes from the source format, so kRgb48 with 0 is checked as
    // 48 bits, six bytes a pixel.
    const uint32_t destBits = c.bits ? c.bits : OutputBitsOfRgb(c.rgb);
    const uint64_t destRow = RowBytes(kWidth, destBits);
    // Filling the buffer first is what makes the 'u' rule testable: a fourth byte that was zeroed
    // by mistake would no longer read 0xEE.
    std::vector<uint8_t> dest(destRow * kHeight, kUntouched);

    ASSERT_EQ(CheckBits(c.bits, c.rgb), S_OK);
    // Pitch 0 asks for rows padded to 4 bytes, which matches destRow: three 24-bit pixels take 9
    // bytes and the next row starts at 12.
    ASSERT_EQ(CopyPulledFrame(Processed(image, c.rgb, kWidth, kHeight), dest.data(), c.bits, 0),
              S_OK);

    const uint32_t destPixel = destBits / 8;
    ASSERT_EQ(std::string(c.pixel).size(), destPixel);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t p = 0; p < kWidth; ++p)
            for (uint32_t k = 0; k < destPixel; ++k) {
                const char rule = c.pixel[k];
                const uint8_t got = dest[y * destRow + p * destPixel + k];
                // For RGB24 to 32 bits the rule is "012z", so pixel 2 of row 1 must read 97, 98,
                // 99, 0: 64 + 32 + 1 for the first byte, then one more for each byte, then the
                // zero. Only pixel bytes are compared here; row padding is left to the pitch
                // tests.
                const uint8_t want = rule == 'z' ? 0
                                     : rule == 'u'
                                         ? kUntouched
                                         : static_cast<uint8_t>(y * 64 + p * 16 + (rule - '0') + 1);
                EXPECT_EQ(got, want) << "row " << y << " pixel " << p << " byte " << k;
            }
}

// A digit may repeat: "000" spreads one grey byte over three channels, and "010101" repeats a
// 16-bit grey sample with its two bytes in their order. A narrower destination just drops the
// trailing source bytes, so RGB to 8 bits takes byte 0 and computes no brightness.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, PullConversion,
    ::testing::Values(
        // 8 bits
        ConversionCase{kGrey8, 8, "0"}, ConversionCase{kRgb24, 8, "0"},
        ConversionCase{kRgb32, 8, "0"},
        // 16 bits
        ConversionCase{kGrey16, 16, "01"}, ConversionCase{kRgb48, 16, "01"},
        ConversionCase{kRgb64, 16, "01"},
        // 24 bits
        ConversionCase{kRgb24, 24, "012"}, ConversionCase{kRgb32, 24, "012"},
        ConversionCase{kGrey8, 24, "000"},
        // 32 bits: grey keeps the fourth byte, RGB24 zeroes it
        ConversionCase{kRgb32, 32, "0123"}, ConversionCase{kRgb24, 32, "012z"},
        ConversionCase{kGrey8, 32, "000u"},
        // 48 bits
        ConversionCase{kRgb48, 48, "012345"}, ConversionCase{kRgb64, 48, "012345"},
        ConversionCase{kGrey16, 48, "010101"},
        // 64 bits
        ConversionCase{kRgb64, 64, "01234567"}, ConversionCase{kRgb48, 64, "012345uu"},
        ConversionCase{kGrey16, 64, "010101uu"},
        // bits 0: the frame as the pipeline made it
        ConversionCase{kRgb24, 0, "012"}, ConversionCase{kRgb48, 0, "012345"},
        ConversionCase{kRgb32, 0, "0123"}, ConversionCase{kGrey8, 0, "0"},
        ConversionCase{kGrey16, 0, "01"}, ConversionCase{kRgb64, 0, "01234567"}));

// The formats fall into two families. Outputs with 8 bits a channel take 8, 24 or 32, those with
// 16 bits a channel take 16, 48 or 64, and both take 0. Even bits 0 is refused when the format
// value itself is unknown, as with 6.
TEST(CheckBits, AcceptsOnlyDepthsOfTheOutputsFamily) {
    struct Case {
        int32_t bits;
        uint32_t rgb;
        HRESULT result;
    };
    const Case cases[] = {
        {0, kRgb24, S_OK},          {0, kRgb64, S_OK},           {0, 6, E_INVALIDARG},
        {8, kRgb24, S_OK},          {24, kGrey8, S_OK},          {32, kRgb32, S_OK},
        {16, kRgb48, S_OK},         {48, kGrey16, S_OK},         {64, kRgb64, S_OK},
        {8, kRgb48, E_INVALIDARG},  {24, kGrey16, E_INVALIDARG}, {16, kRgb24, E_INVALIDARG},
        {64, kGrey8, E_INVALIDARG}, {12, kRgb24, E_INVALIDARG},  {-1, kRgb24, E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBits(c.bits, c.rgb), c.result) << c.bits << " bits from " << c.rgb;
}

TEST(PullRowPitch, TightDefaultExplicitAndTooSmall) {
    // The width makes the two default layouts differ: 1001 pixels of 3 bytes are 3003 bytes, which
    // padding to 4 rounds up to 3004.
    constexpr uint32_t kWidth = 1001, kHeight = 3;
    const std::vector<uint8_t> image = Source(kRgb24, kWidth, kHeight);
    const PulledFrame frame = Processed(image, kRgb24, kWidth, kHeight);

    struct Case {
        int32_t pitch;
        HRESULT result;
        uint32_t row;  // destination row length used
    };
    // Pitch -1 means tight rows and 0 means padded ones. A positive pitch is used as given if it
    // holds the 3003 pixel bytes, so 3002 fails by one byte, and a negative value other than -1 is
    // refused with the same code.
    const Case cases[] = {
        {-1, S_OK, 3003},   {0, S_OK, 3004},          {3003, S_OK, 3003},
        {4000, S_OK, 4000}, {3002, E_OUTOFMEMORY, 0}, {-2, E_OUTOFMEMORY, 0},
    };
    for (const Case& c : cases) {
        // Sized for the largest pitch in the table, so each accepted case fits.
        std::vector<uint8_t> dest(4000 * kHeight, kUntouched);
        ASSERT_EQ(CopyPulledFrame(frame, dest.data(), 24, c.pitch), c.result) << c.pitch;
        if (c.result != S_OK) {
            EXPECT_EQ(dest[0], kUntouched) << "nothing is copied for pitch " << c.pitch;
            continue;
        }
        for (uint32_t y = 0; y < kHeight; ++y) {
            // Source rows are always 3004 bytes apart while destination rows follow the pitch, so
            // a copy that used one stride for both would fail from row 1 on.
            EXPECT_EQ(0, std::memcmp(&dest[y * c.row], &image[y * 3004], 3003))
                << "pitch " << c.pitch << " row " << y;
            // Beyond the pixels: the padding when rows are padded, else as it was.
            if (c.row == 4000) {
                EXPECT_EQ(dest[y * c.row + 3003], kUntouched);
            }
            // With equal layouts the padding byte travels along with the pixels: it arrives as the
            // source's 0 and does not keep the fill.
            if (c.pitch == 0) {
                EXPECT_EQ(dest[y * c.row + 3003], image[y * 3004 + 3003]);
            }
        }
    }
}

// Pitch 0 means something else for raw frames: 5 pixels of 2 bytes stay 10 bytes a row and are not
// padded to 12.
TEST(PullRowPitch, RawFramesHaveTightRowsByDefault) {
    constexpr uint32_t kWidth = 5, kHeight = 2;
    std::vector<uint8_t> raw(kWidth * kHeight * 2);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i + 1);
    PulledFrame frame;
    frame.data = raw.data();
    frame.width = kWidth;
    frame.height = kHeight;
    frame.raw = true;
    frame.rawBytesPerPixel = 2;

    std::vector<uint8_t> dest(32 * kHeight, kUntouched);
    ASSERT_EQ(CopyPulledFrame(frame, dest.data(), 0, 0), S_OK);
    EXPECT_EQ(0, std::memcmp(dest.data(), raw.data(), raw.size()));
    // The two tight rows end at byte 20, so the byte after them must still hold the fill.
    EXPECT_EQ(dest[raw.size()], kUntouched);

    std::fill(dest.begin(), dest.end(), kUntouched);
    ASSERT_EQ(CopyPulledFrame(frame, dest.data(), 0, 32), S_OK);
    // With pitch 32 the second row lands at 32, though it starts at byte 10 of the raw data; the
    // gap after the first row is left alone.
    EXPECT_EQ(0, std::memcmp(&dest[32], &raw[10], 10));
    EXPECT_EQ(dest[10], kUntouched);
    // One byte less than the 10 a raw row needs.
    EXPECT_EQ(CopyPulledFrame(frame, dest.data(), 0, 9), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace vandrel
