// The simulated camera's image stream on its own: the block sequences of the
// two packetisations, the deterministic pattern, and the stream faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/usb/frame_pattern.h"
#include "sim/usb/frame_stream.h"

namespace vandrel {
namespace {

using usbsim::BulkFault;
using usbsim::BulkFill;
using usbsim::FrameStream;
using usbsim::FrameStreamSpec;
using usbsim::Packetisation;
using usbsim::StreamFault;

// Pulls blocks straight from the simulated image stream and checks what each fill returns. A test
// puts the frame length, faults, frame count or interval into a spec before it constructs the
// stream; successive fills then walk through one frame after another. In the expected length lists
// a 0 is a real zero-length block, while a list shorter than requested means the stream had
// nothing ready. Counters and the numbered pattern tie the blocks back to whole frames.
constexpr uint32_t T = 0x8000;  // the host's transfer length below

FrameStreamSpec Spec(uint32_t frameLength, Packetisation p = Packetisation::kPlain) {
    FrameStreamSpec spec;
    spec.frameLength = frameLength;
    spec.packetisation = p;
    return spec;
}

// Block lengths of the next `n` fills (stops early when the stream has nothing).
std::vector<size_t> Lengths(FrameStream& stream, size_t n, size_t capacity = T) {
    std::vector<uint8_t> buffer(capacity);
    std::vector<size_t> lengths;
    for (size_t i = 0; i < n; ++i) {
        const BulkFill fill = stream.Fill(buffer.data(), capacity);
        if (!fill.ready) break;
        lengths.push_back(fill.length);
    }
    return lengths;
}

// Exactly as many fills run as the row lists, so framesSent shows that the closing block completes
// the frame. A plain frame of 2 * T needs an extra 0, while one of 2 * T + 10 ends with its 10
// bytes. On the bridge a 16384-byte tail ends the frame alone, but a 100-byte tail is followed by
// a 0.
TEST(FrameStream, PacketisationsEndFramesAsTheFirmwareDoes) {
    struct Row {
        const char* name;
        Packetisation packetisation;
        uint32_t frameLength;
        std::vector<size_t> twoFrames;
    };
    const Row rows[] = {
        {"plain with remainder", Packetisation::kPlain, 2 * T + 10, {T, T, 10, T, T, 10}},
        {"plain exact multiple", Packetisation::kPlain, 2 * T, {T, T, 0, T, T, 0}},
        {"plain short frame", Packetisation::kPlain, 10, {10, 10}},
        {"bridge kind 1", Packetisation::kBridge, 2 * T, {T, T, 0, T, T, 0}},
        {"bridge kind 2", Packetisation::kBridge, T + 16384, {T, 16384, T, 16384}},
        {"bridge kind 4", Packetisation::kBridge, T + 100, {T, 100, 0, T, 100, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FrameStream stream(Spec(row.frameLength, row.packetisation));
        EXPECT_EQ(Lengths(stream, row.twoFrames.size()), row.twoFrames);
        EXPECT_EQ(stream.Stats().framesSent, 2u);
    }
}

TEST(FrameStream, ShortLastBlockIsFollowedByTheMissingBytesAndAZeroLengthBlock) {
    for (uint32_t frameLength : {2 * T, 2 * T + 16384, 2 * T + 100}) {
        SCOPED_TRACE(frameLength);
        FrameStreamSpec spec = Spec(frameLength, Packetisation::kBridge);
        spec.faults.push_back({StreamFault::kShortLast, 0, 0, 1, 32});
        FrameStream stream(spec);
        // An exact multiple of T ends in a full block, not an empty one. For 2 * T + 100, last is
        // 100 and full is 2, which gives T, T, 68, 32, 0.
        const size_t last = frameLength % T ? frameLength % T : T;
        const size_t full = (frameLength - last) / T;
        std::vector<size_t> want(full, T);
        want.insert(want.end(), {last - 32, 32, 0});
        EXPECT_EQ(Lengths(stream, want.size()), want);
        EXPECT_EQ(stream.Stats().framesSent, 1u);
    }
}

TEST(FrameStream, BlocksCarryTheFrameNumberedPattern) {
    FrameStream stream(Spec(3 * T + 5));
    for (uint32_t frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> image;
        std::vector<uint8_t> buffer(T);
        // 3 * T + 5 bytes take three full fills and one of 5. Only fill.length bytes are appended,
        // since older bytes remain in the buffer behind a short block.
        for (int block = 0; block < 4; ++block) {
            const BulkFill fill = stream.Fill(buffer.data(), T);
            image.insert(image.end(), buffer.begin(), buffer.begin() + fill.length);
        }
        EXPECT_EQ(image, stream.Pattern().Image(frame));
        EXPECT_EQ(stream.Pattern().Identify(image.data(), image.size()), static_cast<int>(frame));
    }
    std::vector<uint8_t> other = stream.Pattern().Image(1);
    other[T] ^= 1;
    EXPECT_EQ(stream.Pattern().Identify(other.data(), other.size()), -1);
}

TEST(FramePattern, RampCarriesPixelCoordinates) {
    usbsim::PatternSpec spec;
    spec.kind = usbsim::PatternKind::kRamp;
    spec.width = 8;
    spec.bytesPerPixel = 2;
    usbsim::FramePattern pattern(8 * 2 * 4, spec);
    const std::vector<uint8_t> image = pattern.Image(0);
    const uint8_t key = usbsim::FramePattern::Key(0);
    // Removes the frame key from both bytes and joins them low byte first. Pixel (2, 3) starts at
    // byte (3 * 8 + 2) * 2 = 52 and holds (2 + 3) << 4 = 80.
    auto pixel = [&](int x, int y) {
        const size_t o = (static_cast<size_t>(y) * 8 + x) * 2;
        return static_cast<uint16_t>((image[o] ^ key) | ((image[o + 1] ^ key) << 8));
    };
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(3, 0), 3 << 4);
    EXPECT_EQ(pixel(2, 3), 5 << 4);
}

TEST(FrameStream, FaultsAtABlock) {
    std::vector<uint8_t> buffer(T);
    {
        SCOPED_TRACE("wrong length for two blocks");
        FrameStreamSpec spec = Spec(3 * T + 10);
        // From block 1 of frame 0, two blocks come 512 bytes short. The tail stays at 10 bytes, so
        // the cut bytes are not made up later; the fifth fill already belongs to frame 1.
        spec.faults.push_back({StreamFault::kWrongLength, 0, 1, 2, -512});
        FrameStream stream(spec);
        EXPECT_EQ(Lengths(stream, 5), (std::vector<size_t>{T, T - 512, T - 512, 10, T}));
    }
    {
        SCOPED_TRACE("stall keeps the block for later");
        FrameStreamSpec spec = Spec(2 * T + 10);
        spec.faults.push_back({StreamFault::kStall, 0, 1});
        FrameStream stream(spec);
        stream.Fill(buffer.data(), T);
        EXPECT_EQ(stream.Fill(buffer.data(), T).fault, BulkFault::kStall);
        EXPECT_EQ(Lengths(stream, 2), (std::vector<size_t>{T, 10}));
        EXPECT_EQ(stream.Stats().framesSent, 1u);
    }
    {
        SCOPED_TRACE("error loses the block");
        FrameStreamSpec spec = Spec(2 * T + 10);
        // The failed fill uses up block 0, so only block 1 and the tail remain. A stall, by
        // contrast, delivers its block on the next fill.
        spec.faults.push_back({StreamFault::kError, 0, 0});
        FrameStream stream(spec);
        const BulkFill fill = stream.Fill(buffer.data(), T);
        EXPECT_EQ(fill.fault, BulkFault::kError);
        EXPECT_EQ(fill.length, 0u);
        EXPECT_EQ(Lengths(stream, 2), (std::vector<size_t>{T, 10}));
    }
    {
        SCOPED_TRACE("disconnect");
        FrameStreamSpec spec = Spec(2 * T);
        spec.faults.push_back({StreamFault::kDisconnect, 1, 0});
        FrameStream stream(spec);
        EXPECT_EQ(Lengths(stream, 3).size(), 3u);
        EXPECT_EQ(stream.Fill(buffer.data(), T).fault, BulkFault::kDisconnect);
    }
    {
        SCOPED_TRACE("silence until resumed");
        FrameStreamSpec spec = Spec(2 * T);
        spec.faults.push_back({StreamFault::kSilence, 0, 1});
        FrameStream stream(spec);
        // Three fills are requested, but block 1 is held back and the list ends after one entry.
        EXPECT_EQ(Lengths(stream, 3), (std::vector<size_t>{T}));
        stream.Resume();
        EXPECT_EQ(Lengths(stream, 2), (std::vector<size_t>{T, 0}));
    }
}

TEST(FrameStream, ACountedStreamWaitsForRelease) {
    FrameStreamSpec spec = Spec(T + 1);
    spec.frames = 1;
    FrameStream stream(spec);
    EXPECT_EQ(Lengths(stream, 5), (std::vector<size_t>{T, 1}));
    // Allows one frame beyond the one in the spec; asking for five fills shows that the stream
    // then runs dry again.
    stream.Release(1);
    EXPECT_EQ(Lengths(stream, 5), (std::vector<size_t>{T, 1}));
    EXPECT_EQ(stream.Stats().framesSent, 2u);
}

TEST(FrameStream, PacingHoldsTheNextFrameBack) {
    FrameStreamSpec spec = Spec(T);
    // A minute is far longer than the test runs, so the second frame cannot fall due.
    spec.frameIntervalUs = 60'000'000;
    FrameStream stream(spec);
    EXPECT_EQ(Lengths(stream, 5), (std::vector<size_t>{T, 0})) << "the first frame at once";
    EXPECT_EQ(stream.Stats().framesStarted, 1u);
}

}  // namespace
}  // namespace vandrel
