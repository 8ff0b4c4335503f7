// The two frame layouts without a bus: which block lengths each accepts, in
// which order, and that accepted blocks land byte-exactly in the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "usb/frame_assembly.h"
#include "usb/frame_read.h"

namespace vandrel {
namespace {

// 65536 bytes, four of the 16384-byte units that decide between the bridge layout's tails.
constexpr uint32_t T = 0x10000;  // transfer length of the cases below

// A frame read of `frameLength` bytes, with a reference frame that the
// "camera" sends from in order.
class Assembly {
  public:
    // Sets up the context for one layout over frame_. The context keeps a raw pointer into that
    // vector, so a copied Assembly would still write into the original's frame.
    Assembly(uint32_t frameLength, bool bridge) : frame_(frameLength), bridge_(bridge) {
        // The pattern changes with the position: one transfer further on, i >> 9 has grown by 128,
        // which alters each byte. A block placed one transfer off therefore matches nowhere.
        reference_.resize(frameLength);
        for (uint32_t i = 0; i < frameLength; ++i)
            reference_[i] = static_cast<uint8_t>((i * 131u) ^ (i >> 9));
        ctx.data = frame_.data();
        ctx.frameLength = frameLength;
        ctx.transferLength = T;
        if (bridge)
            Calc2630(ctx);
        else
            CalcPlainLayout(ctx);
    }

    // Offers the next `length` bytes of the stream as one block.
    bool Offer(uint32_t length) {
        std::vector<uint8_t> block(length);
        // Bytes past the end of the frame become 0xEE, so an overlong block can be offered without
        // reading beyond the reference.
        for (uint32_t i = 0; i < length; ++i)
            block[i] = sent_ + i < reference_.size() ? reference_[sent_ + i] : 0xEE;
        const bool accepted = bridge_ ? AssembleBridgeBlock(ctx, length, block.data())
                                      : AssemblePlainBlock(ctx, length, block.data());
        // The position moves on only when the block was accepted, so after a refusal the next
        // offer starts at the same byte again.
        if (accepted) sent_ += length;
        return accepted;
    }
    // Offers every length in turn; false at the first refusal.
    bool OfferAll(const std::vector<uint32_t>& lengths) {
        for (uint32_t length : lengths)
            if (!Offer(length)) return false;
        return true;
    }
    // Counts blocks, not bytes: a frame with all its data in place stays incomplete until its
    // closing zero-length block has been taken.
    bool Complete() const { return ctx.blocksRead == ctx.blockCount; }
    bool Exact() const { return frame_ == reference_; }

    FrameReadContext ctx;

  private:
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> reference_;
    bool bridge_;
    uint32_t sent_ = 0;
};

std::vector<uint32_t> Full(uint32_t n) {
    return std::vector<uint32_t>(n, T);
}

std::vector<uint32_t> Then(std::vector<uint32_t> a, std::initializer_list<uint32_t> b) {
    a.insert(a.end(), b);
    return a;
}

TEST(BridgeLayout, KindFollowsTheRemainder) {
    struct Row {
        uint32_t frameLength;
        uint32_t kind, blocks, last;
    };
    // The remainder after whole transfers picks the kind. None: a zero-length block follows, so 4
    // * T takes 4 + 1 = 5 blocks. A multiple of 16384: the remainder ends the frame, 3 + 1 = 4.
    // Anything else: remainder and zero-length block, 3 + 2 = 5.
    const Row rows[] = {
        {4 * T, kBridgeZeroTail, 5, 0},
        {0, kBridgeZeroTail, 1, 0},
        {3 * T + 2 * 16384, kBridgeUnitTail, 4, 2 * 16384},
        {16384, kBridgeUnitTail, 1, 16384},
        {3 * T + 1000, kBridgeShortTail, 5, 1000},
        {1000, kBridgeShortTail, 2, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frameLength);
        Assembly a(row.frameLength, true);
        EXPECT_EQ(a.ctx.blockKind, row.kind);
        EXPECT_EQ(a.ctx.blockCount, row.blocks);
        EXPECT_EQ(a.ctx.lastLength, row.last);
    }
}

TEST(FrameLayouts, WholeFramesAssembleByteExactly) {
    struct Row {
        const char* name;
        bool bridge;
        uint32_t frameLength;
        std::vector<uint32_t> blocks;
    };
    // The plain layout also needs a closing zero-length block when the length is a multiple of the
    // transfer, the empty frame included. With a remainder, that short block itself marks the end.
    const Row rows[] = {
        {"plain, remainder", false, 3 * T + 77, Then(Full(3), {77})},
        {"plain, exact multiple ends with a zero-length block", false, 3 * T, Then(Full(3), {0})},
        {"plain, shorter than one transfer", false, 10, {10}},
        {"plain, empty frame", false, 0, {0}},
        {"bridge kind 1", true, 2 * T, Then(Full(2), {0})},
        {"bridge kind 2", true, 2 * T + 16384, Then(Full(2), {16384})},
        {"bridge kind 4", true, 2 * T + 100, Then(Full(2), {100, 0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Assembly a(row.frameLength, row.bridge);
        EXPECT_TRUE(a.OfferAll(row.blocks));
        EXPECT_TRUE(a.Complete());
        EXPECT_TRUE(a.Exact());
    }
}

TEST(FrameLayouts, ABlockOfAnyOtherLengthIsRefusedAndPlacesNothing) {
    struct Row {
        const char* name;
        bool bridge;
        uint32_t frameLength;
        std::vector<uint32_t> good;  // accepted first
        uint32_t bad;
    };
    const Row rows[] = {
        {"plain, short full block", false, 3 * T + 77, Full(1), T - 1},
        {"plain, remainder where a full block belongs", false, 3 * T + 77, Full(1), 77},
        {"plain, full block where the zero-length block belongs", false, 3 * T, Full(3), T},
        {"plain, remainder one byte long", false, 3 * T + 77, Full(3), 78},
        {"bridge, short block that is not the last data block", true, 3 * T + 100, Full(1), T - 8},
        {"bridge kind 4, missing zero-length block", true, 2 * T + 100, Then(Full(2), {100}), T},
        {"bridge kind 2, a zero-length block where the remainder belongs", true, 2 * T + 16384,
         Full(2), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Assembly a(row.frameLength, row.bridge);
        ASSERT_TRUE(a.OfferAll(row.good));
        // Taken after the good blocks, so the comparison shows that a refusal moves neither the
        // block count nor the write position.
        const uint32_t read = a.ctx.blocksRead;
        const uint32_t placed = a.ctx.bytesPlaced;
        EXPECT_FALSE(a.Offer(row.bad));
        EXPECT_EQ(a.ctx.blocksRead, read);
        EXPECT_EQ(a.ctx.bytesPlaced, placed);
    }
}

TEST(BridgeLayout, ALastDataBlockUpTo32BytesShortIsCompletedByTwoMoreBlocks) {
    struct Row {
        const char* name;
        uint32_t frameLength;
        // For kind 1 the last data block is itself a full transfer, which is why two blocks come
        // before it in a frame of 3 * T, while the other kinds have three.
        std::vector<uint32_t> before;  // the blocks before the last data block
        uint32_t lastData;             // its nominal length
    };
    const Row rows[] = {
        {"kind 1", 3 * T, Full(2), T},
        {"kind 2", 3 * T + 16384, Full(3), 16384},
        {"kind 4", 3 * T + 1000, Full(3), 1000},
    };
    for (const Row& row : rows) {
        for (uint32_t missing : {1u, 32u}) {
            SCOPED_TRACE(std::string(row.name) + ", missing " + std::to_string(missing));
            Assembly a(row.frameLength, true);
            ASSERT_TRUE(a.OfferAll(row.before));
            // For kind 4 with 32 missing, 968 of the 1000 bytes arrive. The block is accepted, but
            // the frame then waits for the 32 bytes and a zero-length block, also for kind 2,
            // which normally has no such block.
            EXPECT_TRUE(a.Offer(row.lastData - missing));
            EXPECT_FALSE(a.Complete());
            // After a short block, lastLength holds the number of bytes still owed instead of the
            // nominal length of the tail.
            EXPECT_EQ(a.ctx.lastLength, missing);
            EXPECT_TRUE(a.OfferAll({missing, 0}));
            EXPECT_TRUE(a.Complete());
            EXPECT_TRUE(a.Exact());
        }
        SCOPED_TRACE(std::string(row.name) + ", missing 33");
        Assembly a(row.frameLength, true);
        ASSERT_TRUE(a.OfferAll(row.before));
        // 33 missing bytes are one more than the rule allows, so the block is refused like any
        // wrong length.
        EXPECT_FALSE(a.Offer(row.lastData - 33));
    }
}

}  // namespace
}  // namespace vandrel
