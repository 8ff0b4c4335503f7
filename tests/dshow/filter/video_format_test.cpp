// The pins' media-type fields and checks on plain byte blocks.
#include "dshow/filter/video_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "dshow/server/filter_guids.h"

namespace vandrel::dshow {
namespace {

// Copies the field out because offsets such as 68 for a 64-bit value are not aligned for a direct
// read. Nothing is bounds-checked: the caller keeps `at` plus the size of T within the block.
template <typename T>
T At(const uint8_t* block, size_t at) {
    T value;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// The view points into the vector's storage, so the block must outlive it and must not be resized
// while it is in use.
VideoTypeView Rgb24(const std::vector<uint8_t>& block, const win::Guid& form = kFormatVideoInfo) {
    return {kMediaTypeVideo, kMediaSubtypeRgb24, form, true, block.data(), block.size()};
}

TEST(VideoInfo, FieldsOfOneResolution) {
    // The filler 0xEE exposes a field that FillVideoInfo leaves unwritten, above all among those
    // expected to be zero.
    std::vector<uint8_t> block(kVideoInfoBytes, 0xEE);
    FillVideoInfo(block.data(), 642, 480, 30);
    for (size_t at = 0; at < 32; ++at) ASSERT_EQ(block[at], 0) << at;  // empty rectangles
    // A row of 642 pixels takes 1926 bytes and is padded to 1928. Times 480 rows, 30 frames and 8
    // bits this makes 222105600 bits a second.
    EXPECT_EQ(At<uint32_t>(block.data(), 32), 1928u * 480 * 30 * 8);   // rows padded to 4
    EXPECT_EQ(At<uint32_t>(block.data(), 36), 0u);
    // The frame interval in units of 100 ns, 10000000 / 30 rounded down.
    EXPECT_EQ(At<int64_t>(block.data(), 40), 333333);
    const uint8_t* header = block.data() + kVideoInfoBitmapAt;
    EXPECT_EQ(At<uint32_t>(header, 0), 40u);
    EXPECT_EQ(At<int32_t>(header, 4), 642);
    EXPECT_EQ(At<int32_t>(header, 8), 480);  // bottom-up
    EXPECT_EQ(At<uint16_t>(header, 12), 1);
    EXPECT_EQ(At<uint16_t>(header, 14), 24);
    EXPECT_EQ(At<uint32_t>(header, 16), 0u);
    EXPECT_EQ(At<uint32_t>(header, 20), 1928u * 480);
    for (size_t at = 24; at < kBitmapHeaderBytes; ++at) EXPECT_EQ(header[at], 0) << at;

    // The filled block also has to pass the module's own check and read back with the same values,
    // so writer and reader agree on the offsets.
    const VideoTypeView type = Rgb24(block);
    ASSERT_EQ(ValidateVideoType(&type), S_OK);
    const BitmapFields fields = ReadBitmapFields(type);
    EXPECT_EQ(fields.width, 642);
    EXPECT_EQ(fields.sizeImage, 1928u * 480);
}

TEST(VideoInfo, BitRateSaturatesForLargeSensorsAndFpsZeroCountsAsThirty) {
    std::vector<uint8_t> block(kVideoInfoBytes);
    FillVideoInfo(block.data(), 9576, 6388, 60);  // 183 MB a frame
    // 28728 × 6388 bytes × 60 × 8 is about 88 thousand million bits, far beyond 32 bits, so the
    // field holds the maximum instead of a wrapped value.
    EXPECT_EQ(At<uint32_t>(block.data(), 32), std::numeric_limits<uint32_t>::max());
    FillVideoInfo(block.data(), 320, 240, 0);
    EXPECT_EQ(At<int64_t>(block.data(), 40), 333333);
    // The height counts without its sign, as top-down images have a negative one: 15 bytes are
    // padded to 16, times 3 rows.
    EXPECT_EQ(RgbImageBytes(5, -3), 16u * 3);
}

TEST(ValidateVideoType, RefusesAnythingButUncompressedRgb24VideoInfo) {
    std::vector<uint8_t> block(kVideoInfoBytes);
    FillVideoInfo(block.data(), 320, 240, 30);
    // The second form's header lies 24 bytes later.
    std::vector<uint8_t> block2(kVideoInfo2BitmapAt + kBitmapHeaderBytes);
    // Only the bitmap header is copied; the rest of the second block stays zero and is still
    // accepted.
    std::memcpy(block2.data() + kVideoInfo2BitmapAt, block.data() + kVideoInfoBitmapAt,
                kBitmapHeaderBytes);
    const VideoTypeView second = Rgb24(block2, kFormatVideoInfo2);
    EXPECT_EQ(ValidateVideoType(&second), S_OK);
    EXPECT_EQ(ReadBitmapFields(second).height, 240);

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one changes
        // the view or the bytes behind it.
        void (*spoil)(VideoTypeView&, std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"major type",
         [](VideoTypeView& t, std::vector<uint8_t>&) { t.majorType = kFormatVideoInfo; }},
        {"subtype", [](VideoTypeView& t, std::vector<uint8_t>&) { t.subtype = kMediaTypeVideo; }},
        {"format type",
         [](VideoTypeView& t, std::vector<uint8_t>&) { t.formatType = kMediaTypeVideo; }},
        {"variable samples",
         [](VideoTypeView& t, std::vector<uint8_t>&) { t.fixedSizeSamples = false; }},
        {"no block", [](VideoTypeView& t, std::vector<uint8_t>&) { t.format = nullptr; }},
        {"short block", [](VideoTypeView& t, std::vector<uint8_t>&) { t.formatBytes = 87; }},
        {"second form, first's length",
         [](VideoTypeView& t, std::vector<uint8_t>&) {
             t.formatType = kFormatVideoInfo2;
             // The first form's 88 bytes are too few here: the second form needs 72 + 40 = 112.
             t.formatBytes = kVideoInfoBytes;
         }},
        {"compressed",
         [](VideoTypeView&, std::vector<uint8_t>& b) { b[kVideoInfoBitmapAt + 16] = 3; }},
        {"32 bits",
         [](VideoTypeView&, std::vector<uint8_t>& b) { b[kVideoInfoBitmapAt + 14] = 32; }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh valid block, so one case's damage cannot cause the next
        // one's refusal.
        std::vector<uint8_t> copy = block;
        VideoTypeView type = Rgb24(copy);
        // The view already points at the copy's bytes, so a change made through the vector is seen
        // by the check as long as the vector is not resized.
        c.spoil(type, copy);
        EXPECT_EQ(ValidateVideoType(&type), E_INVALIDARG) << c.what;
    }
    // A missing type is told apart from an unsuitable one by its own error code.
    EXPECT_EQ(ValidateVideoType(nullptr), E_POINTER);
}

TEST(StreamCaps, OneResolutionsRecord) {
    std::vector<uint8_t> caps(kStreamCapsBytes, 0xEE);
    FillStreamCaps(caps.data(), 640, 480, 921600, 25);
    EXPECT_EQ(std::memcmp(caps.data(), &kFormatVideoInfo, 16), 0);
    EXPECT_EQ(At<uint32_t>(caps.data(), 16), 0u);
    // These offsets hold the input size, the smallest and largest cropping size and the smallest
    // output size, each a width followed by a height.
    for (size_t at : {20u, 28u, 36u, 60u}) {
        EXPECT_EQ(At<int32_t>(caps.data(), at), 640) << at;
        EXPECT_EQ(At<int32_t>(caps.data(), at + 4), 480) << at;
    }
    EXPECT_EQ(At<int64_t>(caps.data(), 68), 0);  // MaxOutputSize
    for (size_t at = 76; at < 104; at += 4) EXPECT_EQ(At<int32_t>(caps.data(), at), 0) << at;
    // Intervals a host can ask for: the resolution's fastest rate, one second.
    EXPECT_EQ(At<int64_t>(caps.data(), 104), 400000);
    EXPECT_EQ(At<int64_t>(caps.data(), 112), 10000000);
    // The lowest rate belongs to the longest interval, one frame a second: 8 × 921600 bits.
    EXPECT_EQ(At<int32_t>(caps.data(), 120), 8 * 921600);
    // The highest rate uses the 25 frames given above: 8 × 25 = 200 times the image bytes.
    EXPECT_EQ(At<int32_t>(caps.data(), 124), 200 * 921600);

    // A rate of 0 counts as 30 here too. Even one frame a second needs 8 × 400032000 = 3200256000
    // bits, past the signed 32-bit maximum, so both bit rates saturate.
    FillStreamCaps(caps.data(), 12000, 11112, 400032000u, 0);
    EXPECT_EQ(At<int64_t>(caps.data(), 104), 333333);
    EXPECT_EQ(At<int32_t>(caps.data(), 120), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(At<int32_t>(caps.data(), 124), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace vandrel::dshow
