/*
 * Checks in-place n x n binning against a slow reference, Oracle, and against results worked out
 * by hand. The sweep fills a frame with repeatable random samples, takes the expected frame from a
 * copy before BinFrame overwrites its input, and compares the whole buffer, including what lies
 * behind the smaller output. The remaining tests pin down refused arguments, size rounding,
 * dropped columns, overflow and the Bayer pattern. The sweep switches the global g_simdSsse3 and
 * puts it back afterwards.
 */
#include "pipeline/bin_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/simd_switches.h"

namespace vandrel {
namespace {

// An independent statement of the rule: the block of output (y, x), summed,
// then stored by the form.
template <typename T>
std::vector<T> Oracle(const std::vector<T>& in, uint32_t width, uint32_t height, int n,
                      uint8_t form, uint32_t max, bool sameColour, int channels) {
    const uint32_t wout = BinnedSize(width, n), hout = BinnedSize(height, n);
    // Starts from the input because binning packs its result at the front of the same buffer and
    // must leave the samples behind it unchanged.
    std::vector<T> out(in);
    std::vector<T> packed(size_t(wout) * hout * channels);
    for (uint32_t y = 0; y < hout; ++y)
        for (uint32_t x = 0; x < wout; ++x)
            for (int c = 0; c < channels; ++c) {
                // The sum is kept wide so that only the store step below can clamp or wrap it.
                uint64_t s = 0;
                for (int k = 0; k < n; ++k)
                    for (int j = 0; j < n; ++j) {
                        // With sameColour the block takes every second row of its own parity. For
                        // n = 2, output row 2 reads rows 4 and 6, and output row 3 reads rows 5
                        // and 7. A pair of output rows thus uses 2n source rows, which is why the
                        // binned sizes have to be even.
                        const uint32_t row =
                            sameColour ? (y - y % 2) * n + y % 2 + 2 * k : y * n + k;
                        const uint32_t col =
                            sameColour ? (x - x % 2) * n + x % 2 + 2 * j : x * n + j;
                        s += in[(size_t(row) * width + col) * channels + c];
                    }
                // Form 0x00 clamps to the format's maximum, 0x40 keeps the low bits of the
                // container, and every other value averages, rounding down. Four RAW8 samples of
                // 255 sum to 1020, giving 255, 252 and 255 in turn.
                uint64_t v = form == 0x00   ? std::min<uint64_t>(s, max)
                             : form == 0x40 ? s % (sizeof(T) == 1 ? 256 : 65536)
                                            : s / (n * n);
                packed[(size_t(y) * wout + x) * channels + c] = static_cast<T>(v);
            }
    std::copy(packed.begin(), packed.end(), out.begin());
    return out;
}

// Declared ahead because the test that calls it comes before its definition.
void EveryCase();

// The same seed gives the same samples, so a failure can be repeated. max + 1 must not wrap to 0,
// which rules out the largest uint32_t as max.
template <typename T>
std::vector<T> Random(size_t n, uint32_t max, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (T& s : v) s = static_cast<T>(rng() % (max + 1));
    return v;
}

// Every factor, form and layout, with the byte-shuffle path of RGB frames and
// without it.
TEST(BinFrame, EveryFactorFormAndLayoutMatchesTheRule) {
    InitSimdSwitches();
    const bool hasSsse3 = g_simdSsse3;
    for (bool ssse3 : {false, true}) {
        // Forcing the switch on where the processor lacks SSSE3 would run instructions it cannot
        // execute.
        if (ssse3 && !hasSsse3) continue;
        g_simdSsse3 = ssse3;
        SCOPED_TRACE(ssse3 ? "ssse3" : "sse2");
        EveryCase();
    }
    // This is reached even after a mismatch, since a failed ASSERT returns from EveryCase only.
    // Without it, later tests would run with the loop's last setting.
    g_simdSsse3 = hasSsse3;
}

void EveryCase() {
    struct Layout {
        uint8_t format;
        int channels;
        uint32_t max;
        bool sixteen;
    };
    // max is the ceiling of the saturating form, which can lie below what the container holds:
    // format 13 clamps at 2047 in 16-bit samples.
    const Layout layouts[] = {{0, 1, 255, false},  {2, 1, 4095, true},   {13, 1, 2047, true},
                              {4, 1, 65535, true}, {16, 1, 65535, true}, {8, 3, 255, false}};
    for (const Layout& l : layouts)
        for (int n = 2; n <= 8; ++n)
            for (uint8_t form : {uint8_t{0x00}, uint8_t{0x40}, uint8_t{0x80}, uint8_t{0x42}})
                for (uint8_t colour : {uint8_t{0}, uint8_t{1}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "format " << int{l.format} << " n " << n << " form "
                                 << int{form} << " colour " << int{colour});
                    // Wide enough for whole vector blocks and their tails.
                    const uint32_t w = 44 * n + 3, h = 4 * n + 1;
                    // Format 8 holds three channels per pixel, so adjacent pixels already share
                    // their colours and no spacing is needed.
                    const bool same = colour && l.format != 8;
                    // Samples up to the container's top: values above the depth are summed as they
                    // are.
                    const uint32_t top = l.sixteen ? 65535 : 255;
                    if (l.sixteen) {
                        auto in = Random<uint16_t>(size_t(w) * h, top, n * 31 + form);
                        auto want = Oracle(in, w, h, n, form, l.max, same, 1);
                        BinFrame(in.data(), w, h, n, form, l.format, colour);
                        ASSERT_EQ(in, want);
                    } else {
                        auto in = Random<uint8_t>(size_t(w) * h * l.channels, top, n * 31 + form);
                        // Taken before the call, because BinFrame destroys its input.
                        auto want = Oracle(in, w, h, n, form, l.max, same, l.channels);
                        BinFrame(in.data(), w, h, n, form, l.format, colour);
                        ASSERT_EQ(in, want);
                    }
                }
}

// Factors outside 2 to 8 and the formats in the second list must leave every byte as it was.
TEST(BinFrame, FactorsAndFormatsThatLeaveTheFrameAlone) {
    const std::vector<uint8_t> original = Random<uint8_t>(64 * 64 * 3, 255, 3);
    for (uint8_t factor : {0, 1, 9, 10, 15})
        for (uint8_t format : {0, 2, 8}) {
            std::vector<uint8_t> f = original;
            BinFrame(f.data(), 32, 32, factor, 0x80, format, 1);
            EXPECT_EQ(f, original) << int{factor};
        }
    for (uint8_t format : {5, 6, 7, 9, 10, 11, 19, 200}) {
        std::vector<uint8_t> f = original;
        BinFrame(f.data(), 32, 32, 2, 0x80, format, 1);
        EXPECT_EQ(f, original) << int{format};
    }
    // Width 2n - 1: no output column, nothing written.
    for (int n = 2; n <= 8; ++n) {
        std::vector<uint8_t> f = original;
        BinFrame(f.data(), 2 * n - 1, 32, n, 0x80, 0, 0);
        EXPECT_EQ(f, original) << n;
    }
}

// The size is divided by n, rounded down, and then lowered to an even number: 1080 / 8 = 135
// becomes 134, and 15 / 8 = 1 becomes 0.
TEST(BinFrame, BinnedSizes) {
    EXPECT_EQ(BinnedSize(1920, 8), 240u);
    EXPECT_EQ(BinnedSize(1080, 8), 134u);
    EXPECT_EQ(BinnedSize(1920, 7), 274u);
    EXPECT_EQ(BinnedSize(1080, 7), 154u);
    EXPECT_EQ(BinnedSize(47, 8), 4u);
    EXPECT_EQ(BinnedSize(4096, 3), 1364u);
    EXPECT_EQ(BinnedSize(3000, 7), 428u);
    EXPECT_EQ(BinnedSize(15, 8), 0u);
}

// Width 6n - 1 (5n + n - 1) gives 4 output columns: the fifth block column and
// the n - 1 columns after it are dropped; the buffer behind the output keeps
// its input. 1920 x 1080 with n = 8 and 7 as the camera sends it.
TEST(BinFrame, DroppedColumnsAndFullHdFrames) {
    for (int n : {2, 5, 8}) {
        const uint32_t w = 6 * n - 1, h = 2 * n;
        std::vector<uint8_t> f(w * h);
        // The kept columns hold 1 and the dropped ones 200, so a single dropped sample leaking
        // into a block lifts its average above 1. With n = 8 the width is 47, of which columns 0
        // to 31 count.
        for (uint32_t i = 0; i < f.size(); ++i)
            f[i] = static_cast<uint8_t>(i % (w) < 4 * uint32_t(n) ? 1 : 200);
        const std::vector<uint8_t> in = f;
        BinFrame(f.data(), w, h, n, 0x80, 0, 0);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(f[x], 1) << n;
        // The output is 4 x 2 samples, so the untouched input starts at index 8.
        for (size_t i = 4 * 2; i < f.size(); ++i) ASSERT_EQ(f[i], in[i]) << i;
    }
    for (int n : {7, 8}) {
        std::vector<uint16_t> f(1920 * 1080, 1000);
        BinFrame(f.data(), 1920, 1080, n, 0x00, 2, 1);
        const size_t out = size_t(BinnedSize(1920, n)) * BinnedSize(1080, n);
        // Both factors overflow 12 bits: 49 x 1000 = 49000 and 64 x 1000 = 64000, each clamped to
        // 4095.
        for (size_t i = 0; i < out; ++i) ASSERT_EQ(f[i], 4095) << i;
        EXPECT_EQ(f[out], 1000);
    }
}

TEST(BinFrame, ListedSums) {
    struct Case {
        const char* name;
        uint8_t format;
        int n;
        uint8_t form;
        uint16_t sample;
        uint16_t result;
    };
    // The plain results are sums modulo the container: 64 x 4095 = 262080, less 3 x 65536, leaves
    // 65472.
    const Case cases[] = {
        {"RAW8 saturating", 0, 2, 0x00, 255, 255},
        {"RAW8 plain", 0, 2, 0x40, 255, 252},
        {"RAW8 average", 0, 2, 0x80, 255, 255},
        {"RAW12 saturating", 2, 2, 0x00, 4000, 4095},
        {"RAW12 plain", 2, 2, 0x40, 4000, 16000},
        {"RAW12 n 8 plain", 2, 8, 0x40, 4095, 65472},
        {"HDR8HL saturating", 14, 4, 0x00, 60000, 65535},
        {"HDR14HL saturating", 18, 2, 0x00, 30000, 65535},
        {"0xC0 averages", 2, 3, 0xC0, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice the factor is the smallest side with any output, since a single block would round
        // down to size 0.
        const uint32_t side = 2 * c.n;
        if (c.format == 0) {
            std::vector<uint8_t> f(side * side, static_cast<uint8_t>(c.sample));
            BinFrame(f.data(), side, side, c.n, c.form, c.format, 1);
            EXPECT_EQ(f[0], c.result);
        } else {
            std::vector<uint16_t> f(side * side, c.sample);
            BinFrame(f.data(), side, side, c.n, c.form, c.format, 1);
            EXPECT_EQ(f[0], c.result);
        }
    }
    // 1, 2, 5, 6 average to 3 (3.5 truncated).
    std::vector<uint8_t> block = {1, 2, 0, 0, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The colour argument must be 0 here: with same-colour spacing the first block would read 1,
    // 0, 0, 0 and average to 0.
    BinFrame(block.data(), 4, 4, 2, 0x80, 0, 0);
    EXPECT_EQ(block[0], 3);
}

TEST(BinFrame, RgbIgnoresTheColourArgumentAndCountsEverySampleOnce) {
    std::vector<uint8_t> a = Random<uint8_t>(40 * 24 * 3, 255, 8), b = a;
    BinFrame(a.data(), 40, 24, 3, 0x00, 8, 0);
    BinFrame(b.data(), 40, 24, 3, 0x00, 8, 1);
    EXPECT_EQ(a, b);
    for (int pos = 0; pos < 64; ++pos)
        for (int channel = 0; channel < 3; ++channel) {
            std::vector<uint8_t> f(16 * 16 * 3, 0);
            // One sample of 64 in a block of 64 averages to exactly 1. If it were skipped the
            // result would be 0, and if it were counted twice, 2; a value in another channel shows
            // a mix-up between channels.
            f[((pos / 8) * 16 + pos % 8) * 3 + channel] = 64;
            BinFrame(f.data(), 16, 16, 8, 0x80, 8, 1);
            for (int c = 0; c < 3; ++c) ASSERT_EQ(f[c], c == channel ? 1 : 0) << pos;
        }
}

// Each output sample draws on source samples of its own row and column parity,
// so the binned frame keeps the Bayer pattern.
TEST(BinFrame, ColourRawKeepsTheBayerOrder) {
    const uint32_t w = 16, h = 16;
    std::vector<uint16_t> f(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            f[y * w + x] = static_cast<uint16_t>(100 * ((y & 1) * 2 + (x & 1) + 1));
    // Each of the four Bayer positions holds its own constant, from 100 to 400, so averaging
    // samples of one position returns that constant, while a sample from any other position would
    // change it.
    BinFrame(f.data(), w, h, 2, 0x80, 2, 1);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(f[y * 8 + x], 100 * ((y & 1) * 2 + (x & 1) + 1));
}

}  // namespace
}  // namespace vandrel
