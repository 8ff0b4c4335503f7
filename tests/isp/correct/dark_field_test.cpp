/*
 * Checks how dark frames are captured and applied. Raw frames are summed into one DarkFieldCapture
 * until the wanted count is reached; the sums then become an averaged dark frame and a list of hot
 * pixels. Each further capture on the same object needs its counter set back first, and its sums
 * cleared if the size stays the same. The apply tests use small buffers whose results can be
 * worked out by hand, and the vector subtraction is compared with the plain one, its return value
 * telling whether it did the work.
 */
#include "isp/correct/dark_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/aligned_buffer.h"
#include "isp/correct/dark_field_blocks.h"
#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

// Indexed by (y & 1) * 2 + (x & 1): (0, 0) is channel 0, the two greens share channel 1 and (1, 1)
// is channel 2.
constexpr uint8_t kRggb[4] = {0, 1, 1, 2};

HotPixelSearchParams Search(uint8_t depth, bool mono) {
    HotPixelSearchParams p;
    p.bitDepth = depth;
    p.monochrome = mono;
    std::memcpy(p.channelMap, kRggb, 4);
    return p;
}

DarkFieldCapture StartedCapture(uint8_t frames) {
    DarkFieldCapture c;
    c.frameCount = frames;
    c.captureRunning = true;
    return c;
}

TEST(DarkField, CaptureAveragesTheFramesAndEndsAtN) {
    DarkFieldCapture c = StartedCapture(3);
    const uint16_t values[3] = {10, 11, 13};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint16_t> frame(6 * 6, values[i]);
        const bool done = CalcDfcRawUshort(Search(12, false), c, frame.data(), 6, 6);
        EXPECT_EQ(done, i == 2) << "completion is reported once, at the N-th frame";
        EXPECT_EQ(c.captureRunning, i < 2);
        EXPECT_EQ(c.dataReady, i == 2);
    }
    ASSERT_TRUE(c.DarkFrameFits(6, 6));
    EXPECT_FALSE(c.DarkFrameFits(6, 5));
    EXPECT_EQ(c.DarkUshort()[0], 11) << "34 / 3";
    EXPECT_EQ(c.DarkUshort()[35], 11);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c.DarkUshort()) % 1024, 0u);

    // The next capture (counter and sums cleared by the once-operation) overwrites it.
    c.counter = 0;
    std::fill(c.sums.begin(), c.sums.end(), 0);
    c.frameCount = 0;  // taken as 1
    std::vector<uint16_t> frame(36, 7);
    // captureRunning is still false from the end of the first capture, yet this call completes:
    // the counter and frameCount decide, not the flag.
    EXPECT_TRUE(CalcDfcRawUshort(Search(12, false), c, frame.data(), 6, 6));
    EXPECT_EQ(c.DarkUshort()[5], 7);
}

// 8-bit RGGB 64 x 64 with a dark level of 4: each channel's mean (inner sum
// over the channel's pixels in the whole frame) is about 3.5, so a pixel is
// hot above about 19.5 whatever its colour.
std::vector<uint8_t> DarkScene(uint32_t w, uint32_t h) {
    // The level of 4 is summed over the 60 x 60 inner pixels but divided by 64 x 64, so the mean
    // is 4 x 3600 / 4096 = 3.52 and the hot limit lies 16 above it.
    std::vector<uint8_t> f(w * h, 4);
    auto at = [&](uint32_t x, uint32_t y) -> uint8_t& { return f[y * w + x]; };
    at(10, 11) = 30;  // green (x even, y odd)
    at(11, 11) = 30;  // blue
    at(20, 20) = 30;  // red
    at(13, 20) = 18;  // green, below the threshold
    at(1, 30) = 200;  // within two of the border
    at(62, 30) = 200;
    at(30, 2) = 25;  // on the first inner row
    return f;
}

TEST(DarkField, HotPixelsAgainstTheirOwnChannelMean) {
    DarkFieldCapture c = StartedCapture(1);
    const std::vector<uint8_t> frame = DarkScene(64, 64);
    ASSERT_TRUE(CalcDfcRawByte(Search(8, false), c, frame.data(), 64, 64));
    EXPECT_EQ(c.hotPixels.width, 64u);
    EXPECT_EQ(c.hotPixels.height, 64u);
    // Entries are x, y pairs in one flat array, ordered by row and then by column, so (30, 2)
    // comes before (10, 11).
    EXPECT_EQ(c.hotPixels.xy, (std::vector<uint16_t>{30, 2, 10, 11, 11, 11, 20, 20}))
        << "memory order; the blue pixel counts as hot as the green one";
}

// The limit is applied on the 8-bit scale whatever the depth. A 12-bit sample is divided by 16, so
// the limit of about 19.5 is 312 in raw units, between the planted 300 and 480.
TEST(DarkField, HotPixelSearchOnTwelveBitData) {
    std::vector<uint16_t> f(64 * 64, 64);  // 4 on the 8-bit scale
    f[40 * 64 + 41] = 480;                 // 30
    f[41 * 64 + 41] = 300;                 // 18.75
    HotPixelList list;
    FindHotPixelsUshort(Search(12, true), f.data(), 64, 64, list);
    EXPECT_EQ(list.xy, (std::vector<uint16_t>{41, 40}));
}

TEST(DarkField, BrightOrSmallDarkFramesListNothing) {
    HotPixelList list;
    // A mean of 73 x (196 x 196) / (200 x 200) = 70.1 on the 8-bit scale.
    std::vector<uint8_t> bright(200 * 200, 73);
    bright[100 * 200 + 100] = 255;
    FindHotPixelsByte(Search(8, true), bright.data(), 200, 200, list);
    EXPECT_TRUE(list.xy.empty());
    std::fill(bright.begin(), bright.end(), 66);  // mean 63.4: searched
    bright[100 * 200 + 100] = 255;
    FindHotPixelsByte(Search(8, true), bright.data(), 200, 200, list);
    EXPECT_EQ(list.xy, (std::vector<uint16_t>{100, 100}));

    // Two pixels are left out on each side, so a width of 4 has no inner pixel and 5 x 5 has
    // exactly one, (2, 2), stored as two values. The last call gets the filled list back, so a
    // search that finds nothing must still clear it.
    for (uint32_t size : {4u, 5u}) {
        std::vector<uint8_t> tiny(size * size, 0);
        tiny[2 * size + 2] = 255;
        FindHotPixelsByte(Search(8, true), tiny.data(), size, size, list);
        EXPECT_EQ(list.xy.size(), size == 4 ? 0u : 2u) << size;
        FindHotPixelsByte(Search(8, true), tiny.data(), size, 4, list);
        EXPECT_TRUE(list.xy.empty());
    }
}

TEST(DarkField, ListIsRebuiltPerCaptureAndFrameSize) {
    DarkFieldCapture c = StartedCapture(1);
    const std::vector<uint8_t> big = DarkScene(64, 64);
    ASSERT_TRUE(CalcDfcRawByte(Search(8, false), c, big.data(), 64, 64));
    const std::vector<uint16_t> first = c.hotPixels.xy;
    c.counter = 0;
    std::fill(c.sums.begin(), c.sums.end(), 0);
    ASSERT_TRUE(CalcDfcRawByte(Search(8, false), c, big.data(), 64, 64));
    EXPECT_EQ(c.hotPixels.xy, first) << "no duplicates from the earlier capture";

    // Binning halves the frame: the old dark frame and list go with the old size.
    std::vector<uint8_t> small(32 * 32, 4);
    small[5 * 32 + 6] = 40;
    c.counter = 0;
    // With two frames wanted, the first small frame already drops what belongs to the old size,
    // and the new list appears only when the second frame completes the average.
    c.frameCount = 2;
    EXPECT_FALSE(CalcDfcRawByte(Search(8, false), c, small.data(), 32, 32));
    EXPECT_FALSE(c.dataReady);
    EXPECT_FALSE(c.DarkFrameFits(64, 64));
    EXPECT_TRUE(c.hotPixels.xy.empty());
    EXPECT_TRUE(CalcDfcRawByte(Search(8, false), c, small.data(), 32, 32));
    EXPECT_EQ(c.hotPixels.width, 32u);
    EXPECT_EQ(c.hotPixels.xy, (std::vector<uint16_t>{6, 5}));

    // A list of another size is never applied.
    std::vector<uint8_t> frame(64 * 64, 9);
    DefectListParams p{true, false, &c.hotPixels};
    c.hotPixels.xy = {60, 60};
    ApplyDefectListByte(64, 64, frame.data(), p);
    EXPECT_EQ(frame, std::vector<uint8_t>(64 * 64, 9));
}

// Each sample equals its index y * 8 + x, so neighbours can be read off. Colour data uses those
// two pixels away, the nearest of the same colour in a row or column: (3, 3) takes 11, 43, 25 and
// 29, and 108 / 4 = 27. Monochrome data uses the direct neighbours.
TEST(DarkField, DefectListTakesTheMeanOfSameColourNeighbours) {
    const uint32_t w = 8, h = 8;
    std::vector<uint16_t> frame(w * h);
    for (uint32_t i = 0; i < w * h; ++i) frame[i] = static_cast<uint16_t>(i);
    // Entries are corrected in place and in list order, so (5, 3) reads (3, 3) after its
    // correction. An entry lacking a neighbour is skipped whole: (7, 7) keeps 63 and is not
    // averaged from the two it has.
    HotPixelList list{w, h, {3, 3, 5, 3, 0, 4, 7, 7}};  // the last two lack neighbours
    std::vector<uint16_t> colour = frame;
    ApplyDefectListUshort(w, h, colour.data(), DefectListParams{true, false, &list});
    const uint16_t first = (11 + 43 + 25 + 29) / 4;  // above, below, left, right at 2
    EXPECT_EQ(colour[3 * 8 + 3], first);
    EXPECT_EQ(colour[3 * 8 + 5], (13 + 45 + first + 31) / 4) << "uses the corrected (3, 3)";
    EXPECT_EQ(colour[4 * 8 + 0], 32);
    EXPECT_EQ(colour[7 * 8 + 7], 63);

    std::vector<uint16_t> mono = frame;
    ApplyDefectListUshort(w, h, mono.data(), DefectListParams{true, true, &list});
    EXPECT_EQ(mono[3 * 8 + 3], (19 + 35 + 26 + 28) / 4);

    std::vector<uint16_t> off = frame;
    ApplyDefectListUshort(w, h, off.data(), DefectListParams{false, false, &list});
    ApplyDefectListUshort(w, h, off.data(), DefectListParams{true, false, nullptr});
    EXPECT_EQ(off, frame);

    std::vector<uint8_t> bytes(w * h, 8);
    bytes[3 * 8 + 3] = 255;
    ApplyDefectListByte(w, h, bytes.data(), DefectListParams{true, false, &list});
    EXPECT_EQ(bytes[3 * 8 + 3], 8);
}

TEST(DarkField, SubtractionStopsAtZero) {
    // Differences stop at 0 because wrapping would turn 10 - 12 into 65534, a white pixel in place
    // of a dark one.
    std::vector<uint16_t> frame = {10, 12, 0, 65535};
    const std::vector<uint16_t> dark = {12, 10, 0, 1};
    ApplyDfcUshort(4, 1, frame.data(), dark.data(), false);
    EXPECT_EQ(frame, (std::vector<uint16_t>{0, 2, 0, 65534}));
    std::vector<uint8_t> bytes = {10, 12};
    const std::vector<uint8_t> darkBytes = {12, 10};
    ApplyDfcByte(2, 1, bytes.data(), darkBytes.data(), true);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 2}));
}

// Frames placed at every byte offset within a vector, with the dark frame at
// the same or another offset: equally aligned pairs give the plain result,
// others are declined and left untouched.
template <typename Sample>
void CheckAlignment(bool (*vectorForm)(uint32_t, uint32_t, Sample*, const Sample*),
                    size_t vectorBytes) {
    std::mt19937 rng(9);
    const uint32_t w = 37, h = 5;
    const size_t n = w * h;
    // The 64 spare bytes cover the largest shift, 31 bytes. Both blocks must start at the same
    // position within a vector, since the offsets below stand for the addresses.
    AlignedBuffer frameStore = AllocateAligned(n * sizeof(Sample) + 64);
    AlignedBuffer darkStore = AllocateAligned(n * sizeof(Sample) + 64);
    for (size_t frameOffset = 0; frameOffset < vectorBytes; frameOffset += sizeof(Sample)) {
        for (size_t darkOffset : {frameOffset, (frameOffset + sizeof(Sample)) % vectorBytes}) {
            Sample* frame = reinterpret_cast<Sample*>(frameStore.get() + frameOffset);
            Sample* dark = reinterpret_cast<Sample*>(darkStore.get() + darkOffset);
            std::vector<Sample> original(n), expected(n);
            for (size_t i = 0; i < n; ++i) {
                original[i] = static_cast<Sample>(rng());
                dark[i] = static_cast<Sample>(rng() % 3 == 0 ? 0 : rng());
            }
            expected = original;
            if constexpr (sizeof(Sample) == 2)
                ApplyDfcPlainUshort(n, expected.data(), dark);
            else
                ApplyDfcPlainByte(n, expected.data(), dark);
            std::memcpy(frame, original.data(), n * sizeof(Sample));
            const bool equal = frameOffset == darkOffset;
            EXPECT_EQ(vectorForm(w, h, frame, dark), equal) << frameOffset << "/" << darkOffset;
            EXPECT_EQ(std::vector<Sample>(frame, frame + n), equal ? expected : original)
                << frameOffset << "/" << darkOffset;
        }
    }
}

TEST(DarkField, VectorFormsEqualPlainOrDecline) {
    test::SimdSwitchGuard simd;
    for (bool avx2 : {true, false}) {
        // With AVX2 switched off the same functions are expected to work on 16-byte vectors, so
        // the alignment that must match shrinks from 32 to 16. The 32-byte round needs a CPU with
        // AVX2.
        if (avx2 && !simd.hasAvx2()) continue;
        simd.Pretend(avx2, true);
        CheckAlignment<uint16_t>(ApplyDfcUshortAvx2, avx2 ? 32 : 16);
        CheckAlignment<uint8_t>(ApplyDfcByteAvx2, avx2 ? 32 : 16);
    }
}

// Both offsets are equal here, yet the pair is declined: steps of two bytes from an odd address
// never reach a vector boundary.
TEST(DarkField, SixteenBitFrameAtAnOddAddressIsDeclined) {
    test::SimdSwitchGuard simd;
    AlignedBuffer a = AllocateAligned(256), b = AllocateAligned(256);
    auto* frame = reinterpret_cast<uint16_t*>(a.get() + 1);
    auto* dark = reinterpret_cast<uint16_t*>(b.get() + 1);
    EXPECT_FALSE(ApplyDfcUshortAvx2(10, 10, frame, dark));
}

// Averages are truncated, then limited to a byte: 61 / 2 gives 30, and 600 / 2 = 300 gives 255.
// The BGR twin reads the same sums with positions 0 and 2 exchanged.
TEST(DarkField, ThreeChannelPlanes) {
    // 2 x 1 pixels, sums of two frames in working-buffer order.
    const std::vector<uint32_t> sums = {20, 40, 61, 2, 4, 600};
    DarkFieldPlanes rgb, bgr;
    CalcDfcRgb(sums.data(), 2, 1, 2, rgb);
    CalcDfcRgbBgr(sums.data(), 2, 1, 2, bgr);
    EXPECT_EQ(rgb.red, (std::vector<uint8_t>{10, 1}));
    EXPECT_EQ(rgb.green, (std::vector<uint8_t>{20, 2}));
    EXPECT_EQ(rgb.blue, (std::vector<uint8_t>{30, 255}));
    EXPECT_EQ(bgr.red, rgb.blue);
    EXPECT_EQ(bgr.blue, rgb.red);

    // The working buffer: 2 pixels of 4 samples; the fourth is left alone.
    std::vector<uint8_t> buffer = {50, 50, 50, 50, 0, 5, 255, 9};
    ApplyDfcRgbByte(2, 1, buffer.data(), 4, rgb);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{40, 30, 20, 50, 0, 3, 0, 9}));
    std::vector<uint8_t> other = {50, 50, 50, 0, 0, 0, 0, 0};  // 3 samples, row of 8 bytes
    ApplyDfcRgbByteBgr(2, 1, other.data(), 3, bgr);
    EXPECT_EQ(other[0], 40) << "position 0 is blue in the BGR twin, the blue plane holds 10";
    // A row of 3 pixels would run past the 8-byte buffer and the 2-entry planes, so the sizes must
    // be compared before a sample is touched.
    ApplyDfcRgbByte(3, 1, other.data(), 3, rgb);  // planes of another size: nothing
    EXPECT_EQ(other[0], 40);
}

}  // namespace
}  // namespace vandrel
