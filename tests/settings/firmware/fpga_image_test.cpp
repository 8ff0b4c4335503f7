// The FPGA programming image: its check value, kind and device checks, and
// the structure checks that keep a programmer inside the image.
#include <gtest/gtest.h>

#include "settings/firmware/fpga_image.h"
#include "support/update_files.h"

namespace vandrel {
namespace {

using test::BuildFpgaImage;
using test::FpgaImageSpec;
using test::PutLittle;

// Checks how an FPGA programming image is opened and judged. BuildFpgaImage makes a valid image
// from an FpgaImageSpec; the tests open it as it is, vary the spec or damage the bytes.
// FpgaImage::Open judges the structure and gives an empty result, with a reason if asked, when it
// does not hold. The check value, the kind, the device and the fit of the components are asked of
// an opened image afterwards, so an image can open and still fail one of them.
TEST(FpgaImage, CheckValueIsCrc16Kermit) {
    const char text[] = "123456789";
    // The length 9 leaves out the terminating NUL, which would change the result.
    EXPECT_EQ(Crc16Kermit(reinterpret_cast<const uint8_t*>(text), 9), 0x2189);
    EXPECT_EQ(Crc16Kermit(nullptr, 0), 0);

    std::vector<uint8_t> image = BuildFpgaImage().bytes;
    auto checked = FpgaImage::Open(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->CheckValueHolds());
    // Flips the very first bit, one inside the image, the top bit of the third byte from the end
    // and the lowest bit of the last byte, so both ends are known to be covered.
    for (size_t bit :
         {size_t{0}, size_t{8 * 100}, 8 * (image.size() - 3) + 7, 8 * (image.size() - 1)}) {
        std::vector<uint8_t> flipped = image;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        auto again = FpgaImage::Open(flipped.data(), static_cast<uint32_t>(flipped.size()));
        // A wrong check value does not stop the image from opening; only CheckValueHolds tells.
        ASSERT_TRUE(again) << "bit " << bit;
        EXPECT_FALSE(again->CheckValueHolds()) << "bit " << bit;
    }
}

TEST(FpgaImage, KindsAndDevices) {
    const struct {
        const char* kind;
        // The comparison is exact and minds the case, and "Gxx-" shows that the first and last
        // characters are not enough. An unknown kind still opens.
        bool known;
    } kKinds[] = {{"Acte", true}, {"Desi", true},  {"RTG4", true},  {"G4M-", true},
                  {"G5M-", true}, {"Actf", false}, {"acte", false}, {"Gxx-", false}};
    for (const auto& k : kKinds) {
        FpgaImageSpec spec;
        spec.kind = k.kind;
        const std::vector<uint8_t> image = BuildFpgaImage(spec).bytes;
        EXPECT_EQ(FpgaImage::Open(image.data(), static_cast<uint32_t>(image.size()))->KnownKind(),
                  k.known)
            << k.kind;
    }
    FpgaImageSpec spec;
    spec.expectedId = 0x1F8101CF;
    // The mask must be applied to both sides: 0x1F8101CF and 0x0F8101CF both become 0x0F8101CF. If
    // only the device's value were masked, it could never equal an expected value with bit 28 set.
    spec.idMask = 0x0FFFFFFF;
    const std::vector<uint8_t> image = BuildFpgaImage(spec).bytes;
    const auto checked = FpgaImage::Open(image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_TRUE(checked->DeviceMatches(0x0F8101CF)) << "the mask hides the top bits";
    EXPECT_FALSE(checked->DeviceMatches(0x0F8101CE));
}

TEST(FpgaImage, ComponentCountsAndBlocks) {
    FpgaImageSpec spec;
    // 22 bits are no whole number of bytes, and the largest value stands between 1 and 0, so a
    // count read from the wrong bits would come out different.
    spec.frames = {1, 4194303, 0, 7};  // 22-bit values, the largest among them
    spec.dataFrames = 8;
    const test::FpgaImageFile file = BuildFpgaImage(spec);
    // Too many frames for the image, but the counts themselves read back.
    const auto image = FpgaImage::Open(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->ComponentFrames(1), 1u);
    EXPECT_EQ(image->ComponentFrames(2), 4194303u);
    EXPECT_EQ(image->ComponentFrames(3), 0u);
    EXPECT_EQ(image->ComponentFrames(4), 7u);
    EXPECT_FALSE(image->ComponentFrames(5)) << "block 5 ends";
    // Components are counted from 1, so 0 is refused like a number past the last.
    EXPECT_FALSE(image->ComponentFrames(0));
    EXPECT_EQ(image->Block(8)->offset, file.dataOffset);
    EXPECT_EQ(image->Block(0)->offset, 0u);
    EXPECT_FALSE(image->Block(6)) << "no key block";
    // Only the first of the four bytes lies in the image. The result equals that byte, so it is
    // the lowest of the word and the three missing ones are 0.
    EXPECT_EQ(image->Word(static_cast<uint32_t>(file.bytes.size()) - 1, 4), file.bytes.back())
        << "bytes past the end count as 0";
}

TEST(FpgaImage, StructureThatDoesNotHoldIsRefused) {
    const test::FpgaImageFile good = BuildFpgaImage();
    const uint32_t table = good.tableOffset;
    const struct {
        const char* name;
        void (*damage)(std::vector<uint8_t>&, uint32_t table);
    } kCases[] = {
        {"stated length beyond the image",
         [](std::vector<uint8_t>& b, uint32_t) {
             // One byte more than there is, the smallest overstatement that must be refused.
             PutLittle(b, fpgaimage::kLengthOffset, static_cast<uint32_t>(b.size()) + 1, 4);
         }},
        {"stated length inside the header",
         [](std::vector<uint8_t>& b, uint32_t) { PutLittle(b, fpgaimage::kLengthOffset, 58, 4); }},
        {"no table offset",
         [](std::vector<uint8_t>& b, uint32_t) { b[fpgaimage::kTableOffsetByte] = 0; }},
        {"table past the image", [](std::vector<uint8_t>& b, uint32_t t) { b[t - 1] = 255; }},
        {"block past the image",
         [](std::vector<uint8_t>& b, uint32_t t) {
             PutLittle(b, t + 5, static_cast<uint32_t>(b.size()), 4);
         }},
        {"block whose end wraps 32 bits",
         [](std::vector<uint8_t>& b, uint32_t t) {
             // 0xFFFFFFF0 + 0x20 is 0x100000010; cut to 32 bits it is 0x10, which lies well inside
             // the image. The end must be worked out without the wrap for the block to be refused.
             PutLittle(b, t + 1, 0xFFFFFFF0u, 4);
             PutLittle(b, t + 5, 0x20, 4);
         }},
    };
    for (const auto& c : kCases) {
        // Each case damages its own copy, so the faults do not add up and the table offset of the
        // intact image stays right.
        std::vector<uint8_t> image = good.bytes;
        c.damage(image, table);
        std::string why;
        EXPECT_FALSE(FpgaImage::Open(image.data(), static_cast<uint32_t>(image.size()), &why))
            << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    EXPECT_FALSE(FpgaImage::Open(good.bytes.data(), 58)) << "shorter than its header";
    // A table offset past a short image: its entry count lies outside the
    // image and is never read (found by the update file's fuzz target).
    std::vector<uint8_t> shortImage(64, 0);
    // The stated length is made right, so that the table offset of 200 is the only thing left to
    // refuse; the reason compared below confirms it.
    PutLittle(shortImage, fpgaimage::kLengthOffset, 64, 4);
    shortImage[fpgaimage::kTableOffsetByte] = 200;
    std::string why;
    EXPECT_FALSE(FpgaImage::Open(shortImage.data(), 64, &why));
    EXPECT_EQ(why, "lookup table past the image");
    EXPECT_FALSE(FpgaImage::Open(nullptr, 1000));
    EXPECT_TRUE(FpgaImage::Open(good.bytes.data(), static_cast<uint32_t>(good.bytes.size())));
}

TEST(FpgaImage, ComponentsMustFitTheirBlocks) {
    const struct {
        const char* name;
        FpgaImageSpec spec;
        bool fits;
    } kCases[] = {
        {"frames of every component", {}, true},
        {"no data block",
         [] {
             FpgaImageSpec s;
             s.wholeData = false;
             return s;
         }(),
         false},
        {"no count block",
         [] {
             FpgaImageSpec s;
             s.countsBlock = false;
             return s;
         }(),
         false},
        {"a count beyond the image",
         [] {
             FpgaImageSpec s;
             // 3 + 4000 frames are claimed and 5 are there.
             s.frames = {3, 4000};
             s.dataFrames = 5;
             return s;
         }(),
         false},
        {"the last frame may be short",
         [] {
             FpgaImageSpec s;
             // 3 + 2 = 5 frames against 4 of data. The last frame has to start no later than the
             // end of the block, so this fits, unlike the case above, whose last frame starts far
             // behind it.
             s.frames = {3, 2};
             s.dataFrames = 4;
             s.componentData = false;  // block 8 is the last: the fifth frame starts at its end
             return s;
         }(),
         true},
    };
    for (const auto& c : kCases) {
        const std::vector<uint8_t> bytes = BuildFpgaImage(c.spec).bytes;
        const auto image = FpgaImage::Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Counts that do not fit leave the image open; ComponentsFit has to be asked before the
        // frames are used.
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->ComponentsFit(1, 2, fpgaimage::kDataBlock), c.fits) << c.name;
    }
    const std::vector<uint8_t> bytes = BuildFpgaImage().bytes;
    const auto image = FpgaImage::Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_FALSE(image->ComponentsFit(1, 3, fpgaimage::kDataBlock)) << "a third component's count";
    // The first two arguments are the first and the last component, not a start and a count: read
    // as a count, 2 and 2 would need component 3, whose missing count made the call above fail.
    EXPECT_TRUE(image->ComponentsFit(2, 2, fpgaimage::kComponentDataBlock));
}

}  // namespace
}  // namespace vandrel
