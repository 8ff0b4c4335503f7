/*
 * Checks an in-place subtraction that stops at zero, first on short hand-worked rows, then by
 * running the AVX2 functions over random samples and comparing them with a scalar model. The model
 * works from a separate copy of the input, since the tested call overwrites the frame.
 */
#include "isp/balance/subtract_offset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/aligned_buffer.h"
#include "isp/simd_switch_guard.h"

namespace vandrel {
namespace {

template <typename Sample>
std::vector<Sample> Plain(std::vector<Sample> v, Sample offset) {
    // Comparing first keeps the cast from wrapping: 5 - 6 would otherwise turn into 65535 in a
    // 16-bit sample.
    for (auto& s : v) s = static_cast<Sample>(s > offset ? s - offset : 0);
    return v;
}

TEST(SubtractOffset, PlainRuleAndZeroOffset) {
    std::vector<uint16_t> frame = {0, 5, 6, 1000};
    SubtractOffsetUshort(4, 1, frame.data(), 5, false);
    EXPECT_EQ(frame, (std::vector<uint16_t>{0, 0, 1, 995}));
    std::vector<uint8_t> bytes = {0, 9, 255};
    SubtractOffsetByte(3, 1, bytes.data(), 0, true);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 9, 255}));
}

// Every start offset within a vector and lengths leaving every tail.
template <typename Sample>
void CheckAvx2(void (*avx2)(uint32_t, uint32_t, Sample*, Sample)) {
    std::mt19937 rng(4);
    AlignedBuffer store = AllocateAligned(2048);
    // Starts 0 to 33 pass through each byte position of a 32-byte vector. The furthest 16-bit run
    // ends at byte 32 + 602 = 634, inside the 2048-byte buffer.
    for (size_t start = 0; start < 34; ++start) {
        for (uint32_t count : {1u, 17u, 33u, 100u, 301u}) {
            // Odd starts would misalign a 16-bit pointer, so they are used for bytes only.
            if (start % sizeof(Sample) != 0) continue;
            Sample* frame = reinterpret_cast<Sample*>(store.get() + start);
            std::vector<Sample> original(count);
            for (auto& v : original) v = static_cast<Sample>(rng());
            const Sample offset = static_cast<Sample>(rng());
            std::memcpy(frame, original.data(), count * sizeof(Sample));
            avx2(count, 1, frame, offset);
            std::vector<Sample> got(count);
            std::memcpy(got.data(), frame, count * sizeof(Sample));
            ASSERT_EQ(got, Plain(original, offset)) << start << " " << count;
        }
    }
}

TEST(SubtractOffset, Avx2EqualsPlainAtEveryAlignment) {
    test::SimdSwitchGuard simd;
    if (!simd.hasAvx2()) GTEST_SKIP() << "no AVX2";
    CheckAvx2<uint8_t>(SubtractOffsetByteAvx2);
    CheckAvx2<uint16_t>(SubtractOffsetUshortAvx2);
}

}  // namespace
}  // namespace vandrel
