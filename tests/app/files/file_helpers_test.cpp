// The free helpers of the image files: save formats and raw 24-bit buffers.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <vector>

#include "files/raw_buffer.h"
#include "files/save_format.h"

namespace {

// The suffix is compared with its case, so "a.JPG" is refused. A supported name leaves the filter
// alone, even when the suffix differs from it; a refused suffix replaces it ("a.fits" gives
// "*.fits", "a." gives "*."). A name with no dot, or with only a leading one, counts as having no
// suffix and leaves the filter too.
TEST(SaveFormatTest, OnlyTheFiveSuffixesAreSupported) {
    const struct {
        const char* name;
        bool supported;
        const char* filter;  // after the call, starting from "*.jpg"
    } cases[] = {
        {"a.jpg", true, "*.jpg"},  {"a.jpeg", true, "*.jpg"},       {"/x/y/a.png", true, "*.jpg"},
        {"a.tiff", true, "*.jpg"}, {"a.tif", true, "*.jpg"},        {"a.b.png", true, "*.jpg"},
        {"a.JPG", false, "*.JPG"}, {"a.fits", false, "*.fits"},     {"a.", false, "*."},
        {".png", false, "*.jpg"},  {"noextension", false, "*.jpg"},
    };
    for (const auto& c : cases) {
        // The filter is read back after the call, so each case needs a fresh one.
        QString filter = QStringLiteral("*.jpg");
        EXPECT_EQ(saveSupportFormat(QString::fromLatin1(c.name), filter), c.supported) << c.name;
        EXPECT_EQ(filter, QString::fromLatin1(c.filter)) << c.name;
    }
}

// A raw 24-bit buffer whose pixel (x, y) holds (x, y, 100 + x) and whose
// row padding holds 0xEE.
std::vector<uint8_t> rawImage(int width, int height) {
    // Rows are padded to a multiple of 4 bytes: width 5 has 15 bytes of pixels in a row of 16.
    const size_t row = static_cast<size_t>(rawRowBytes(width));
    // 0xEE is 238, above any pixel byte at the small sizes used here (at most 104), so a padding
    // byte moved into a pixel is noticed.
    std::vector<uint8_t> data(row * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &data[row * y + 3 * x];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(100 + x);
        }
    }
    return data;
}

TEST(RawBufferTest, FlipsMoveWholePixelsAndRows) {
    EXPECT_EQ(rawRowBytes(1), 4);
    EXPECT_EQ(rawRowBytes(3), 12);
    EXPECT_EQ(rawRowBytes(5), 16);
    // Odd sizes have a middle column or row that must stay in place, and each of these widths
    // leaves some padding.
    for (int width : {1, 2, 3, 5}) {
        for (int height : {1, 2, 3}) {
            const std::vector<uint8_t> original = rawImage(width, height);
            const size_t row = static_cast<size_t>(rawRowBytes(width));
            std::vector<uint8_t> h = original;
            hFlipData(h.data(), width, height);
            std::vector<uint8_t> v = original;
            vFlipData(v.data(), width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // The pixel is mirrored but its three bytes keep their order: at width 5,
                        // x = 0 receives pixel 4, that is (4, y, 104), not (104, y, 4).
                        const uint8_t want = original[row * y + 3 * (width - 1 - x) + c];
                        ASSERT_EQ(h[row * y + 3 * x + c], want) << width << "x" << height;
                        ASSERT_EQ(v[row * y + 3 * x + c],
                                  original[row * (height - 1 - y) + 3 * x + c]);
                    }
                }
                for (size_t pad = 3 * width; pad < row; ++pad) {
                    ASSERT_EQ(h[row * y + pad], 0xEE) << "row padding stays";
                }
            }
        }
    }
}

// The length counts bytes, not pixels. With 5 bytes only the first group of three is swapped and
// 4, 5 stay; a length below 3, zero or negative changes nothing.
TEST(RawBufferTest, Bgr2rgbSwapsCompleteGroupsOnly) {
    const struct {
        std::vector<uint8_t> in;
        int length;
        std::vector<uint8_t> out;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6}, 6, {3, 2, 1, 6, 5, 4}},
        {{1, 2, 3, 4, 5, 6}, 5, {3, 2, 1, 4, 5, 6}},
        {{1, 2, 3}, 2, {1, 2, 3}},
        {{1, 2, 3}, 0, {1, 2, 3}},
        {{1, 2, 3}, -4, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data = c.in;
        bgr2rgb(data.data(), c.length);
        EXPECT_EQ(data, c.out) << c.length;
    }
}

}  // namespace
