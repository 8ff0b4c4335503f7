/*
 * Checks the last steps of the frame output: narrowing to bytes, inverting, clamping, mirroring,
 * turning, and the sequence that applies them to a byte frame and a 16-bit frame. The steps work
 * in place on padded rows, except the narrowing, which has a separate output. Byte rows are padded
 * to a multiple of 4 bytes and 16-bit rows to an even number of samples, so 3 RGB pixels take 12
 * bytes or 10 samples. Vector tiers are held to the plain tier's result on random frames, while
 * small hand-worked frames pin the plain arithmetic and the pixel positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "isp/demosaic/clamp_to_depth.h"
#include "isp/frame_pitch.h"
#include "isp/isp_test_support.h"
#include "isp/output/mirror.h"
#include "isp/output/negative.h"
#include "isp/output/output_format.h"
#include "isp/output/output_frame.h"
#include "isp/output/rotate.h"
#include "isp/output/shift_to_byte.h"

namespace vandrel {
namespace {

using isp_test::AvailableTiers;
using isp_test::RandomSamples;
using isp_test::TierName;

// The widths are all odd, so with 1 or 3 samples per pixel a row never fills a whole number of
// vectors and also carries padding. The heights include 1 and both parities.
const int kOddSizes[][2] = {{1, 1}, {3, 2}, {5, 3}, {7, 1}, {13, 5}, {33, 3}, {65, 4}, {127, 3}};

TEST(ShiftToByte, KeepsTheTopEightBits) {
    const uint16_t in[4] = {1023, 4, 3, 512};
    uint8_t out[4] = {};
    // At depth 10 the shift is 10 - 8 = 2: 1023 >> 2 = 255, 4 >> 2 = 1, 3 >> 2 = 0 and 512 >> 2 =
    // 128. The low bits are dropped, not rounded.
    ShiftToByte(in, out, 4, 1, 1, 10, false);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 128);
}

TEST(ShiftToByte, EveryTierEqualsThePlainFormAndLeavesPadding) {
    uint32_t seed = 1;
    for (auto [w, h] : kOddSizes) {
        for (int samples : {1, 3, 4}) {
            for (int depth : {8, 10, 12, 16}) {
                // Full 16-bit samples: bits above the depth must truncate the same way.
                const auto in = RandomSamples<uint16_t>(UshortPitch(w, samples) * h, 65535, seed++);
                // The 0x5A fill marks bytes that no row should write.
                std::vector<uint8_t> plain(BytePitch(w, samples) * h, 0x5A);
                ShiftToByteTier(SimdTier::Plain, in.data(), plain.data(), w, h, samples, depth);
                const size_t n = size_t(w) * samples;
                // Looks at the first row's padding in the plain result. The tiers are then
                // compared over the whole buffer, so a tier that wrote other values into the
                // padding of a later row would differ as well.
                for (size_t i = n; i < BytePitch(w, samples); ++i) ASSERT_EQ(plain[i], 0x5A);
                for (SimdTier tier : AvailableTiers(true)) {
                    std::vector<uint8_t> out(plain.size(), 0x5A);
                    ShiftToByteTier(tier, in.data(), out.data(), w, h, samples, depth);
                    EXPECT_EQ(out, plain) << TierName(tier) << " " << w << "x" << h;
                }
            }
        }
    }
}

TEST(Negative, InvertsWithinTheDepthIncludingTheFourthSample) {
    // RGB32: 2 pixels, pitch 8 bytes, all four samples inverted.
    std::vector<uint8_t> rgb32 = {0, 1, 2, 3, 250, 251, 252, 253};
    // Each byte becomes 255 - value, so 253 in the last place gives 2; the fourth sample gets no
    // special treatment.
    NegativeByte(rgb32.data(), 2, 1, 4, false);
    EXPECT_EQ(rgb32, (std::vector<uint8_t>{255, 254, 253, 252, 5, 4, 3, 2}));
    // 12-bit RGB48, one pixel per row, the pad sample after it untouched.
    std::vector<uint16_t> rgb48 = {0, 4095, 100, 0xBEEF};
    // At depth 12 each sample becomes 4095 - value: 100 gives 3995. Three samples are padded to
    // four, and 0xBEEF in the fourth place shows a write past the pixel.
    NegativeUshort(rgb48.data(), 1, 1, 3, 12, false);
    EXPECT_EQ(rgb48, (std::vector<uint16_t>{4095, 0, 3995, 0xBEEF}));
}

TEST(Negative, EveryTierEqualsThePlainForm) {
    uint32_t seed = 7;
    for (auto [w, h] : kOddSizes) {
        for (int samples : {1, 3, 4}) {
            // Samples run up to 65535 although the depth passed below is 12, so the tiers must
            // also agree on values above the depth.
            const auto in16 = RandomSamples<uint16_t>(UshortPitch(w, samples) * h, 65535, seed++);
            const auto in8 = RandomSamples<uint8_t>(BytePitch(w, samples) * h, 255, seed++);
            auto plain16 = in16;
            auto plain8 = in8;
            NegativeUshortTier(SimdTier::Plain, plain16.data(), w, h, samples, 12);
            NegativeByteTier(SimdTier::Plain, plain8.data(), w, h, samples);
            for (SimdTier tier : AvailableTiers(false)) {
                // The negative works in place, so each tier starts from a fresh copy of the input.
                auto out16 = in16;
                auto out8 = in8;
                NegativeUshortTier(tier, out16.data(), w, h, samples, 12);
                NegativeByteTier(tier, out8.data(), w, h, samples);
                EXPECT_EQ(out16, plain16) << TierName(tier) << " " << w << "x" << h;
                EXPECT_EQ(out8, plain8) << TierName(tier) << " " << w << "x" << h;
            }
        }
    }
}

TEST(ClampToDepth, LimitsSamplesAndKeepsTheOddRowPad) {
    // 3 x 1 x 3 channels: 9 samples, pitch 10; the pad holds 0xFFFF and stays.
    std::vector<uint16_t> data = {0, 4095, 4096, 65535, 1, 2, 3, 5000, 4094, 0xFFFF};
    // The depth comes before the width here, unlike in the shift and the negative. Depth 12 gives
    // the limit 4095: 4095 itself stays, while 4096 and 65535 drop to it.
    ClampToDepth(data.data(), 12, 3, 1, 3);
    EXPECT_EQ(data, (std::vector<uint16_t>{0, 4095, 4095, 4095, 1, 2, 3, 4095, 4094, 0xFFFF}));
    std::vector<uint16_t> full = {65535, 1};
    // At depth 16 the limit equals the largest sample value, so nothing may change.
    ClampToDepth(full.data(), 16, 1, 1, 2);
    EXPECT_EQ(full[0], 65535);
}

TEST(ClampToDepth, EveryTierEqualsThePlainForm) {
    uint32_t seed = 3;
    for (auto [w, h] : kOddSizes) {
        for (int channels : {3, 4}) {
            // The input covers the full 16-bit range while the limit at depth 10 is 1023, so
            // samples with the top bit set occur too; a vector form that compared them as signed
            // would take them for small values.
            const auto in = RandomSamples<uint16_t>(UshortPitch(w, channels) * h, 65535, seed++);
            auto plain = in;
            ClampToDepthTier(SimdTier::Plain, plain.data(), 10, w, h, channels);
            for (SimdTier tier : AvailableTiers(false)) {
                auto out = in;
                ClampToDepthTier(tier, out.data(), 10, w, h, channels);
                EXPECT_EQ(out, plain) << TierName(tier) << " " << w << "x" << h;
            }
        }
    }
}

// A frame whose every sample tells its pixel: value = 16 * (row * width + x) + sample.
std::vector<uint16_t> Numbered(int w, int h, int samples) {
    // Padding stays 0. The sample index fits in the low four bits, so pixel 7, sample 2 reads 114.
    // Values remain unique up to pixel 4095, as 16 * 4096 would wrap in 16 bits; the largest frame
    // used here has 381 pixels.
    std::vector<uint16_t> data(UshortPitch(w, samples) * h, 0);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < samples; ++s) {
                data[UshortPitch(w, samples) * r + size_t(x) * samples + s] =
                    static_cast<uint16_t>(16 * (r * w + x) + s);
            }
        }
    }
    return data;
}

TEST(Mirror, MirrorFlipAndHalfTurnTogetherAreTheIdentity) {
    const auto original = Numbered(5, 3, 3);
    auto data = original;
    // Mirroring within the rows and reversing the row order together make a half turn, which the
    // second half turn undoes.
    MirrorUshort(kMirrorLeftRight | kMirrorRows, 5, 3, data.data(), 3);
    // Without this check two functions that did nothing would pass.
    EXPECT_NE(data, original);
    Rotate180Ushort(data.data(), 5, 3, 3);
    EXPECT_EQ(data, original);
}

TEST(Mirror, EachBitOnItsOwn) {
    const int w = 4, h = 3;
    const auto original = Numbered(w, h, 3);
    const size_t pitch = UshortPitch(w, 3);
    auto lr = original;
    MirrorUshort(kMirrorLeftRight, w, h, lr.data(), 3);
    auto rows = original;
    MirrorUshort(kMirrorRows, w, h, rows.data(), 3);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < 3; ++s) {
                // Pixels change places but their samples keep their order: at width 4, pixel 0
                // takes samples 0 to 2 of pixel 3, so the colours are not swapped.
                EXPECT_EQ(lr[pitch * r + 3 * x + s], original[pitch * r + 3 * (w - 1 - x) + s]);
                // Whole rows change places: at height 3, row 0 takes row 2.
                EXPECT_EQ(rows[pitch * r + 3 * x + s], original[pitch * (h - 1 - r) + 3 * x + s]);
            }
        }
    }
    // Odd height: the middle row stays.
    EXPECT_EQ(rows[pitch * 1], original[pitch * 1]);
}

// Mirrors one random frame left to right and checks it pixel by pixel against the untouched copy.
// T selects the byte or the 16-bit function, and the pitch counts elements of T in both cases.
template <typename T>
void ExpectMirrored(int w, int h, int samples, uint32_t seed) {
    const size_t pitch = sizeof(T) == 1 ? BytePitch(w, samples) : UshortPitch(w, samples);
    // The padding is random as well, so moving it along with the pixels would show.
    const auto original = RandomSamples<T>(pitch * h, sizeof(T) == 1 ? 255 : 65535, seed);
    auto data = original;
    // The two functions take different pointer types, so the branch not chosen must be discarded
    // at compile time; an ordinary if would not compile.
    if constexpr (sizeof(T) == 1) {
        MirrorByte(kMirrorLeftRight, w, h, data.data(), samples);
    } else {
        MirrorUshort(kMirrorLeftRight, w, h, data.data(), samples);
    }
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < samples; ++s) {
                ASSERT_EQ(data[pitch * r + size_t(x) * samples + s],
                          original[pitch * r + size_t(w - 1 - x) * samples + s])
                    << w << " wide, " << samples << " samples, pixel " << x;
            }
        }
        // Row padding is not part of any pixel.
        for (size_t i = size_t(w) * samples; i < pitch; ++i)
            ASSERT_EQ(data[pitch * r + i], original[pitch * r + i]);
    }
}

TEST(Mirror, WideRowsOfEveryPixelSize) {
    // Rows long enough for the chunked path (512 pixels and more), odd and even.
    uint32_t seed = 40;
    // 511, 512 and 513 sit on both sides of the length where the chunked path starts; 1301 and
    // 2048 are an odd and an even long row.
    for (int w : {1, 2, 511, 512, 513, 1301, 2048}) {
        for (int samples : {1, 3, 4}) {
            ExpectMirrored<uint8_t>(w, 2, samples, seed++);
            ExpectMirrored<uint16_t>(w, 2, samples, seed++);
        }
    }
}

TEST(Rotate, HalfTurnReversesAnOddMiddleRow) {
    const int w = 5, h = 3;
    const auto original = Numbered(w, h, 1);
    auto data = original;
    Rotate180Ushort(data.data(), w, h, 1);
    const size_t pitch = UshortPitch(w, 1);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            // Row 0 swaps with row 2, while row 1 is its own partner and has to be reversed in
            // itself: pixel 0 takes pixel 4 and pixel 2 stays.
            EXPECT_EQ(data[pitch * r + x], original[pitch * (h - 1 - r) + (w - 1 - x)]);
        }
    }
}

TEST(Rotate, QuarterTurnOfRgb24ChangesPitchAndGeometry) {
    // 3 x 2 RGB24: input pitch 12 bytes; turned: 2 pixels wide, pitch 8, 3 rows.
    const int w = 3, h = 2;
    // Both layouts need 24 bytes: 12 x 2 before the turn and 8 x 3 after it, so the frame can be
    // turned in its own buffer.
    std::vector<uint8_t> data(8 * 3, 0xEE);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < 3; ++s)
                data[12 * r + 3 * x + s] = static_cast<uint8_t>(10 * (r * w + x) + s);
        }
    }
    const auto source = data;
    RotateBuffer scratch;
    ASSERT_TRUE(Rotate90Byte(data.data(), scratch, w, h, 3));
    for (int x = 0; x < w; ++x) {
        for (int r = 0; r < h; ++r) {
            for (int s = 0; s < 3; ++s) {
                // Column x becomes row w - 1 - x and row r becomes pixel r, a counter-clockwise
                // turn. Source pixel (2, 1) at byte 18 moves to row 0, pixel 1, at byte 3.
                EXPECT_EQ(data[8 * (w - 1 - x) + 3 * r + s], source[12 * r + 3 * x + s]);
            }
        }
    }
    auto back = data;
    // The turned frame is h wide and w high, so the sizes are passed swapped to turn it back.
    ASSERT_TRUE(Rotate270Byte(back.data(), scratch, h, w, 3));
    for (int r = 0; r < h; ++r) {
        // Compares the 9 pixel bytes of each row and leaves out its 3 padding bytes, which a turn
        // need not preserve.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(back[12 * r + i], source[12 * r + i]);
    }
}

TEST(Rotate, QuarterTurnsMatchTheirDefinitionOnOddFrames) {
    for (auto [w, h] : kOddSizes) {
        for (int samples : {1, 3, 4}) {
            const auto original = Numbered(w, h, samples);
            const size_t inPitch = UshortPitch(w, samples), outPitch = UshortPitch(h, samples);
            // The buffer has to hold both layouts, and the turned one can be larger: 7 x 1 with
            // one sample takes 8 samples before the turn and 2 x 7 = 14 after it.
            std::vector<uint16_t> a(std::max(original.size(), outPitch * w)), b(a.size());
            std::copy(original.begin(), original.end(), a.begin());
            std::copy(original.begin(), original.end(), b.begin());
            RotateBuffer scratch;
            ASSERT_TRUE(Rotate90Ushort(a.data(), scratch, w, h, samples));
            ASSERT_TRUE(Rotate270Ushort(b.data(), scratch, w, h, samples));
            for (int r = 0; r < h; ++r) {
                for (int x = 0; x < w; ++x) {
                    for (int s = 0; s < samples; ++s) {
                        const uint16_t v = original[inPitch * r + size_t(x) * samples + s];
                        // The two turns differ in the end from which they count. In a 3 x 2 frame
                        // pixel (0, 0) goes to row 2, pixel 0 in the 90 degree turn, and to row 0,
                        // pixel 1 in the 270 degree turn.
                        ASSERT_EQ(a[outPitch * (w - 1 - x) + size_t(r) * samples + s], v);
                        ASSERT_EQ(b[outPitch * x + size_t(h - 1 - r) * samples + s], v);
                    }
                }
            }
        }
    }
}

TEST(OutputFormat, FrameBytesUseTheTurnedPitch) {
    EXPECT_EQ(OutputFrameBytes(4, 1, 3, 1, false), 12u);
    // Turned, the frame is 1 pixel wide: 3 bytes padded to 4, times 4 rows, gives 16 where the
    // upright frame needs 12.
    EXPECT_EQ(OutputFrameBytes(4, 1, 3, 1, true), 16u);
    // 9 samples are padded to 10, at 2 bytes each, for 2 rows: 40 bytes.
    EXPECT_EQ(OutputFrameBytes(3, 2, 3, 2, false), 2u * 10 * 2);
    EXPECT_EQ(OutputFormatOf(kOutputRgb64).samples, 4);
    EXPECT_TRUE(IsSixteenBitOutput(kOutputGrey16));
    EXPECT_FALSE(IsSixteenBitOutput(kOutputRgb32));
}

TEST(RotateBufferSize, LargestOfModelAndFrameInBothOrientations) {
    // Model 5 x 2, frame 3 x 3, RGB24: byte rows 16 x 2, 8 x 5, 12 x 3 -> 40.
    EXPECT_EQ(RotateBufferBytes(5, 2, 3, 3, 3, 1), 40u);
    // 16-bit rows: 32 bytes x 2, 12 x 5, 20 x 3 -> 64.
    EXPECT_EQ(RotateBufferBytes(5, 2, 3, 3, 3, 2), 64u);
}

// Collects the pseudo colour calls in the order they arrive; its address travels through the
// callbacks' context pointer.
struct Recorder {
    std::vector<std::string> calls;
};

// The context arrives as a const pointer, so the cast is needed to append. It is valid because the
// tests' Recorder objects are not const. The pixels are left alone, so frame values checked later
// come from the other steps.
void RecordByte(const void* ctx, uint8_t*, int, int, int samples, bool mono) {
    static_cast<Recorder*>(const_cast<void*>(ctx))
        ->calls.push_back("byte " + std::to_string(samples) + (mono ? " mono" : ""));
}

void RecordUshort(const void* ctx, uint16_t*, int, int, int samples, bool) {
    static_cast<Recorder*>(const_cast<void*>(ctx))
        ->calls.push_back("ushort " + std::to_string(samples));
}

TEST(OutputFrame, SixteenBitFormatProcessesOnlyTheSixteenBitFrame) {
    OutputStageParams p;
    p.outputFormat = kOutputRgb48;
    p.channels = 3;
    p.bitDepth = 12;
    p.pipeFlags = kPipeNegative;
    std::vector<uint16_t> frame(UshortPitch(2, 3) * 2, 100);
    std::vector<uint8_t> bytes(BytePitch(2, 3) * 2, 7);
    RotateBuffer rb;
    // The negative turns 100 into 4095 - 100 = 3995 in the 16-bit frame, while the byte frame
    // passed with it keeps its 7.
    EXPECT_TRUE(OutputFrameUshort(p, rb, bytes.data(), frame.data(), 2, 2, false));
    EXPECT_EQ(frame[0], 3995);
    EXPECT_EQ(bytes[0], 7);
    // A null 16-bit frame in a 16-bit format: nothing at all.
    EXPECT_TRUE(OutputFrameUshort(p, rb, bytes.data(), nullptr, 2, 2, false));
    EXPECT_EQ(bytes[0], 7);
}

TEST(OutputFrame, StepsRunInOrderOnBothFrames) {
    // Mirror, pseudo colour, negative, then a quarter turn; the byte frame first.
    Recorder recorder;
    OutputStageParams p;
    p.outputFormat = kOutputRgb24;
    p.channels = 3;
    p.bitDepth = 12;
    p.mirrorDirection = kMirrorLeftRight;
    p.pipeFlags = kPipeNegative | kPipeRotate270;
    p.pseudoActive = true;
    p.pseudoColour = {&recorder, RecordByte, RecordUshort};
    const int w = 3, h = 2;
    std::vector<uint8_t> bytes(OutputFrameBytes(w, h, 3, 1, true), 0);
    std::vector<uint16_t> words(OutputFrameBytes(w, h, 3, 2, true) / 2, 0);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            // Sets the first sample of each pixel to 10 * row + x, so a value names its source
            // position: 12 is row 1, pixel 2.
            bytes[BytePitch(w, 3) * r + 3 * x] = static_cast<uint8_t>(10 * r + x);
            words[UshortPitch(w, 3) * r + 3 * x] = static_cast<uint16_t>(10 * r + x);
        }
    }
    RotateBuffer rb;  // sized on first use: for 16-bit rows, as a 16-bit frame is present
    ASSERT_TRUE(OutputFrameUshort(p, rb, bytes.data(), words.data(), w, h, true));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"byte 3 mono", "ushort 3"}));
    // With a model size of 0 x 0 the frame alone sets this lower bound.
    EXPECT_GE(rb.size(), RotateBufferBytes(0, 0, w, h, 3, 2));
    // Source (x, r) of the mirrored frame lands at row x, pixel h - 1 - r; the mirror
    // took pixel x from w - 1 - x; the negative inverted it.
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            const int original = 10 * r + (w - 1 - x);
            // For x = 0, r = 0 the source is pixel 2 of row 0, value 2, so row 0, pixel 1 holds
            // 253 here and 4093 in the 16-bit frame. Mirroring after the turn instead would put
            // that source pixel in row 2, so the order of these two steps is checked as well.
            EXPECT_EQ(bytes[BytePitch(h, 3) * x + 3 * (h - 1 - r)], 255 - original);
            EXPECT_EQ(words[UshortPitch(h, 3) * x + 3 * (h - 1 - r)], 4095 - original);
        }
    }
}

TEST(OutputFrame, PseudoColourSkipsGreyOutput) {
    Recorder recorder;
    OutputStageParams p;
    p.outputFormat = kOutputGrey8;
    p.channels = 1;
    p.pseudoActive = true;
    p.pseudoColour = {&recorder, RecordByte, RecordUshort};
    std::vector<uint8_t> bytes(8, 1);
    RotateBuffer rb;
    // Pseudo colour is switched on and has both callbacks, so the grey output format is what keeps
    // them from being called.
    EXPECT_TRUE(OutputFrameByte(p, rb, bytes.data(), nullptr, 4, 2, true));
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(OutputFrame, EightBitPipelineGrowsTheScratchForASixteenBitStill) {
    // The scratch was sized for byte rows; a 16-bit output then needs twice as much.
    const int w = 6, h = 4;
    RotateBuffer rb;
    ASSERT_TRUE(AllocRotateBufferByte(rb, w, h, w, h, 3));
    const size_t byteSize = rb.size();
    OutputStageParams p;
    p.outputFormat = kOutputRgb48;
    p.channels = 3;
    p.bitDepth = 8;
    p.pipeFlags = kPipeRotate90;
    p.modelMaxWidth = w;
    p.modelMaxHeight = h;
    const auto original = Numbered(w, h, 3);
    std::vector<uint16_t> words(OutputFrameBytes(w, h, 3, 2, true) / 2, 0);
    std::copy(original.begin(), original.end(), words.begin());
    // There is no byte frame: with a 16-bit output format the 8-bit entry point works on the
    // 16-bit frame, and so must enlarge the scratch before turning.
    ASSERT_TRUE(OutputFrameByte(p, rb, nullptr, words.data(), w, h, false));
    // 18 samples of 2 bytes in 4 rows are 144 bytes; the same frame in byte rows takes 20 x 4 =
    // 80.
    EXPECT_GE(rb.size(), UshortPitch(w, 3) * 2 * h);
    EXPECT_GT(rb.size(), byteSize);
    // The 90 degree turn sends the top left pixel to the start of the last row: 12 samples x row 5
    // = index 60.
    EXPECT_EQ(words[UshortPitch(h, 3) * (w - 1)], original[0]);
}

}  // namespace
}  // namespace vandrel
