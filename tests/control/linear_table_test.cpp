/*
 * Checks that ApplyLinearTable, which rewrites 8-bit samples in place through the pipeline's
 * lookup table, gives the same bytes as a plain loop with a clamped index. The first test compares
 * both over many depths, lengths and offsets, with the pipeline's SIMD switch off and on. The
 * second uses a table that ends at the last valid entry and checks literal results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "control/frame_steps.h"
#include "pipeline/pl_lock.h"
#include "pipeline/pl_pipeline.h"

namespace vandrel {
namespace {

// The table as the frame path once applied it, one clamped read per sample.
std::vector<uint8_t> PlainLinearTable(const std::vector<uint8_t>& samples, const uint8_t* table,
                                      uint32_t bitDepth) {
    // The clamp keeps the index within the depth: at depth 4 the last entry is 15, so a sample of
    // 200 reads entry 15. At depth 12 it is 4095, which no byte can exceed, so the sample itself
    // is the index.
    const uint32_t last = (1u << bitDepth) - 1;
    std::vector<uint8_t> out(samples);
    for (uint8_t& s : out) s = table[std::min<uint32_t>(s, last)];
    return out;
}

TEST(LinearTable, BytesMatchThePlainFormAtEveryDepthLengthAndOffset) {
    std::mt19937 rng(38);
    std::vector<uint8_t> table(256);
    for (uint8_t& t : table) t = static_cast<uint8_t>(rng());
    // Every byte value at least once, so samples above a shallow depth occur.
    std::vector<uint8_t> source(4099);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = i < 256 ? static_cast<uint8_t>(i) : static_cast<uint8_t>(rng());
    std::shuffle(source.begin(), source.end(), rng);

    struct Case {
        uint32_t bitDepth;
        size_t offset, count;
    };
    // Offset plus count must not exceed the 4099 source bytes, since iterators are formed from
    // them; {4, 9, 4090} ends exactly there. The zero count must leave the frame as it was.
    const Case cases[] = {{8, 0, 4099}, {8, 1, 31}, {8, 3, 33},  {8, 5, 0}, {7, 0, 4099},
                          {6, 7, 1000}, {1, 0, 64}, {12, 2, 97}, {8, 0, 1}, {4, 9, 4090}};
    PlMutex processing;
    PlPipeline p(false, &processing);
    // The pipeline is given a bare pointer into the vector, so the table must stay alive and must
    // not be resized while p uses it.
    p.linearLut8 = table.data();
    for (const Case& c : cases) {
        for (int simd = 0; simd < 2; ++simd) {
            SCOPED_TRACE(::testing::Message() << "depth " << c.bitDepth << ", offset " << c.offset
                                              << ", count " << c.count << ", simd " << simd);
            p.bitDepth = static_cast<uint8_t>(c.bitDepth);
            p.simdEnabled = static_cast<uint8_t>(simd);
            std::vector<uint8_t> run(source.begin() + c.offset,
                                     source.begin() + c.offset + c.count);
            const std::vector<uint8_t> expected = PlainLinearTable(run, table.data(), c.bitDepth);
            // The samples sit inside a larger buffer whose other bytes stay.
            std::vector<uint8_t> frame(source);
            ApplyLinearTable<uint8_t>(p, frame.data() + c.offset, c.count);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.begin() + c.offset));
            EXPECT_TRUE(std::equal(source.begin(), source.begin() + c.offset, frame.begin()));
            EXPECT_TRUE(std::equal(source.begin() + c.offset + c.count, source.end(),
                                   frame.begin() + c.offset + c.count));
        }
    }
}

TEST(LinearTable, AShallowTableIsNeverReadPastItsLastEntry) {
    // A 6-bit pipeline's table may have only 64 entries; bytes above 63 read
    // entry 63 (the sanitizer tree sees any read beyond it).
    std::vector<uint8_t> table(64);
    // Falling values make each entry distinct, so a result shows which index was read: 138 is
    // entry 62 and 137 is entry 63.
    for (size_t v = 0; v < table.size(); ++v) table[v] = static_cast<uint8_t>(200 - v);
    PlMutex processing;
    PlPipeline p(false, &processing);
    p.linearLut8 = table.data();
    p.bitDepth = 6;
    for (int simd = 0; simd < 2; ++simd) {
        p.simdEnabled = static_cast<uint8_t>(simd);
        // Built anew in each pass because the call overwrites the samples with its results.
        std::vector<uint8_t> samples = {0, 1, 62, 63, 64, 100, 255, 63};
        ApplyLinearTable<uint8_t>(p, samples.data(), samples.size());
        EXPECT_EQ(samples, (std::vector<uint8_t>{200, 199, 138, 137, 137, 137, 137, 137}));
    }
}

}  // namespace
}  // namespace vandrel
