// The frame hand-off of the network device, fed packets by hand: the bytes a
// frame must bring in each pixel format, short and long frames, a front
// buffer too small for what the camera claims, and the trailer decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "api/camera/pl_base_owner.h"
#include "net/frame_bytes.h"
#include "net/gcam.h"
#include "net/gimpl.h"
#include "net/packet_pool.h"
#include "pipeline/pixel_formats.h"
#include "sim/net/description_codec.h"

namespace nettest {
namespace {

using vandrel::FrameInfoEntry;
using vandrel::FrontBuffer;
using vandrel::GDesc;

// Fills the buffer beforehand, so that a byte still holding it shows where the hand-off did not
// write.
constexpr uint8_t kSentinel = 0xA5;
constexpr uint32_t kPayload = 1408;

// A device over a camera no engine found: it never opens, but its hand-off
// runs as the receive thread would run it.
class HandOffRig {
  public:
    // Builds the device as an open would, but without an engine, and lends it one front buffer
    // through the two callbacks.
    HandOffRig(GDesc desc, size_t capacity) : buffer_(capacity, kSentinel) {
        camera_ = std::make_shared<vandrel::GCam>(nullptr, 32, kPayload, std::move(desc));
        vandrel::BuildPlBaseRecord(camera_->model(), record_);
        device_ = std::make_unique<vandrel::GImpl>(camera_, record_.model, nullptr,
                                                   camera_->model()->preview,
                                                   static_cast<uint32_t>(capacity));
        // The frame points into buffer_, so the vector must not be resized after this.
        frame_.data = buffer_.data();
        // The first callback lends the frame together with its capacity. The second takes it back
        // and says whether it was filled; the tests judge the hand-off by that flag.
        device_->OpenOnce(
            [this] {
                ++taken;
                return vandrel::FrameLoan{&frame_, buffer_.size()};
            },
            [this](FrontBuffer* frame, bool filled) {
                EXPECT_EQ(frame, &frame_);
                returned.push_back(filled);
            });
    }

    // Sends `bytes` as one frame in packets of the payload size.
    void Deliver(const std::vector<uint8_t>& bytes, uint8_t format) {
        frame_.pixelFormat = format;
        // The division rounds up, so a last partial packet gets a slot: 15016 bytes make ten
        // packets of 1408 and one of 936.
        std::vector<vandrel::PacketSlot> slots((bytes.size() + kPayload - 1) / kPayload);
        std::vector<const vandrel::PacketSlot*> list;
        for (size_t i = 0; i < slots.size(); ++i) {
            // The slots only point at the caller's bytes, which therefore have to outlive the
            // OnFrame call.
            slots[i].payload = bytes.data() + i * kPayload;
            slots[i].payloadLength =
                static_cast<int32_t>(std::min<size_t>(kPayload, bytes.size() - i * kPayload));
            list.push_back(&slots[i]);
        }
        device_->OnFrame(list.data(), static_cast<uint32_t>(list.size()));
    }

    const std::vector<uint8_t>& buffer() const { return buffer_; }
    const FrontBuffer& frame() const { return frame_; }

    int taken = 0;
    std::vector<bool> returned;

  private:
    std::shared_ptr<vandrel::GCam> camera_;
    vandrel::PlBaseRecord record_;
    std::unique_ptr<vandrel::GImpl> device_;
    std::vector<uint8_t> buffer_;
    FrontBuffer frame_;
};

GDesc FrameDescription(const char* model, uint32_t width, uint32_t height, uint32_t extrabytes) {
    GDesc d = netsim::MinimalDescription(model);
    // Leaves a single resolution, so the frame size the device expects is exactly the width and
    // height given. The trailer entries are cleared as well, and a test that wants them sets its
    // own.
    d.res.resize(1);
    d.res[0].width = width;
    d.res[0].height = height;
    d.extrabytes = extrabytes;
    d.frameinfo = {};
    return d;
}

std::vector<uint8_t> Numbered(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(FrameBytes, ByPixelFormat) {
    using namespace vandrel;
    // The pixel part depends on the format and the trailer is added unchanged. For 100 pixels,
    // 8-bit raw takes 100 bytes, packed 12-bit 150, the two-byte formats 200 and the three-byte
    // ones 300, each plus 16.
    struct Row {
        uint8_t format;
        uint64_t bytes;  // of 100 pixels and a 16-byte trailer
    } rows[] = {
        {kFormatRaw8, 116},   {kFormatRaw10, 216},     {kFormatRaw12, 216},   {kFormatRaw16, 216},
        {kFormatRaw11, 216},  {kFormatRaw12Pack, 166}, {kFormatYuv411, 216},  {kFormatVuyy, 216},
        {kFormatUyvy, 216},   {kFormatYuv444, 316},    {kFormatRgb888, 316},  {kFormatGmcy8, 116},
        {kFormatGmcy12, 216}, {kFormatHdr8hl, 216},    {kFormatHdr14hl, 216},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FrameBytesOnWire(r.format, 100, 16), r.bytes) << int(r.format);
    // The packed format of 1000 x 10 pixels with 16 trailer bytes.
    EXPECT_EQ(FrameBytesOnWire(kFormatRaw12Pack, 1000 * 10, 16), 15016u);
}

TEST(FrameHandOff, PackedFrameExactShortAndLong) {
    // 1000 x 10 pixels at one and a half bytes make 15000, and the trailer adds 16.
    constexpr size_t kExpected = 15016;
    struct Row {
        size_t sent;
        bool used;
    } rows[] = {{kExpected, true}, {kExpected - 1, false}, {kExpected + 1, true}};
    for (const Row& r : rows) {
        // The 64 spare bytes make sure that it is the frame's length and not the buffer's size
        // that decides, and they leave room to see a surplus byte if it were copied.
        HandOffRig rig(FrameDescription("HandOffPacked", 1000, 10, 16), kExpected + 64);
        const std::vector<uint8_t> sent = Numbered(r.sent);
        rig.Deliver(sent, vandrel::kFormatRaw12Pack);
        ASSERT_EQ(rig.returned.size(), 1u) << r.sent;
        EXPECT_EQ(rig.returned[0], r.used) << r.sent;
        // A frame one byte short comes back as not filled, and what the buffer then holds is left
        // open.
        if (!r.used) continue;
        EXPECT_EQ(std::memcmp(rig.buffer().data(), sent.data(), kExpected), 0);
        // The surplus byte of the long frame is not copied.
        EXPECT_EQ(rig.buffer()[kExpected], kSentinel);
        EXPECT_EQ(rig.frame().extraBytes, 16u);
    }
}

TEST(FrameHandOff, EightBitYuvCarriesTwoBytesAPixel) {
    for (uint8_t format : {vandrel::kFormatYuv411, vandrel::kFormatVuyy, vandrel::kFormatUyvy}) {
        // The buffer is exactly 1024 bytes, two for each of the 512 pixels, so the frame has to
        // fit without spare room.
        HandOffRig rig(FrameDescription("HandOffYuv", 64, 8, 0), 64 * 8 * 2);
        const std::vector<uint8_t> sent = Numbered(64 * 8 * 2);
        rig.Deliver(sent, format);
        ASSERT_EQ(rig.returned, std::vector<bool>{true}) << int(format);
        EXPECT_EQ(rig.buffer(), sent) << "the frame arrives whole, not cut to half";
    }
}

TEST(FrameHandOff, AFrameLargerThanTheBufferIsNotCopied) {
    // A trailer far longer than the buffer's room: the frame goes back
    // unused and the buffer is not written.
    HandOffRig rig(FrameDescription("HandOffHugeTrailer", 64, 8, 4096), 64 * 9 + 512);
    // The frame has the full length the description calls for, 512 + 4096 = 4608 bytes, so it is
    // not refused as short. It fails only because the buffer holds 1088.
    rig.Deliver(Numbered(64 * 8 + 4096), vandrel::kFormatRaw8);
    EXPECT_EQ(rig.returned, std::vector<bool>{false});
    for (uint8_t b : rig.buffer()) ASSERT_EQ(b, kSentinel);
}

TEST(FrameHandOff, NoFreeBufferDropsTheFrame) {
    auto camera = std::make_shared<vandrel::GCam>(nullptr, 32, kPayload,
                                                  FrameDescription("HandOffNoBuffer", 64, 8, 0));
    vandrel::PlBaseRecord record;
    vandrel::BuildPlBaseRecord(camera->model(), record);
    vandrel::GImpl device(camera, record.model, nullptr, 1, 1024);
    int sunk = 0;
    // An empty loan means that no buffer is free. Nothing was lent, so the second callback must
    // not run, not even to report an unused frame.
    device.OpenOnce([] { return vandrel::FrameLoan{}; }, [&](FrontBuffer*, bool) { ++sunk; });
    std::vector<uint8_t> bytes(64 * 8);
    vandrel::PacketSlot slot;
    slot.payload = bytes.data();
    slot.payloadLength = static_cast<int32_t>(bytes.size());
    const vandrel::PacketSlot* list[] = {&slot};
    device.OnFrame(list, 1);
    EXPECT_EQ(sunk, 0);
}

TEST(FrameHandOff, TheTrailerFillsTheFrameInformation) {
    GDesc d = FrameDescription("HandOffTrailer", 64, 8, 32);
    d.tsclock = 1000.0;
    // Each entry pairs a kind with an offset counted back from the end of the frame, which is why
    // the values below are written at end - 32, end - 28 and so on.
    d.frameinfo = {{0, 32}, {1, 28}, {2, 20}, {3, 16}, {4, 14}, {5, 12}};
    HandOffRig rig(d, 64 * 9 + 512);
    std::vector<uint8_t> sent = Numbered(64 * 8 + 32);
    uint8_t* end = sent.data() + sent.size();
    const uint32_t seq = 77, expo = 12345, shutter = 9;
    const uint64_t ticks = 5000;
    const uint16_t gain = 250, black = 17;
    std::memcpy(end - 32, &seq, 4);
    std::memcpy(end - 28, &ticks, 8);
    std::memcpy(end - 20, &expo, 4);
    std::memcpy(end - 16, &gain, 2);
    std::memcpy(end - 14, &black, 2);
    std::memcpy(end - 12, &shutter, 4);
    rig.Deliver(sent, vandrel::kFormatRaw8);
    ASSERT_EQ(rig.returned, std::vector<bool>{true});
    const OrvixcamFrameInfo& info = rig.frame().info;
    // Each of the kinds 0 to 5 sets its own bit, and six bits together are 0x3F.
    EXPECT_EQ(info.flag, 0x3Fu);
    EXPECT_EQ(info.seq, seq);
    EXPECT_EQ(info.timestamp, 5u);  // ticks of a 1000-tick clock
    EXPECT_EQ(info.expotime, expo);
    EXPECT_EQ(info.expogain, gain);
    EXPECT_EQ(info.blacklevel, black);
    EXPECT_EQ(info.shutterseq, shutter);
}

// The trailer rules, entry by entry, on a 16-byte trailer whose bytes are
// 0x10 + their index.
TEST(FrameTrailer, EntriesOutsideTheTrailerOrWithoutAClockAreSkipped) {
    std::vector<uint8_t> data(100 + 16, 0);
    for (int i = 0; i < 16; ++i) data[100 + static_cast<size_t>(i)] = uint8_t(0x10 + i);
    // An entry counts only if its value lies wholly inside the trailer. A 4-byte value at offset 2
    // would run past the end, an 8-byte one at offset 4 likewise, and offset 20 would start in the
    // pixels before the 16-byte trailer. A timestamp also needs a clock above zero.
    struct Row {
        const char* what;
        FrameInfoEntry entry;
        double clock;
        uint32_t flags;
    } rows[] = {
        {"sequence at the trailer's start", {0, 16}, 1, VANDRELCAM_FRAMEINFO_FLAG_SEQ},
        {"sequence ending at the frame's end", {0, 4}, 1, VANDRELCAM_FRAMEINFO_FLAG_SEQ},
        {"offset 0", {0, 0}, 1, 0},
        {"negative offset", {2, -4}, 1, 0},
        {"a value that would run past the end", {0, 2}, 1, 0},
        {"a 64-bit value 4 bytes before the end", {1, 4}, 1, 0},
        {"an offset reaching into the pixels", {0, 20}, 1, 0},
        {"a timestamp without a clock", {1, 8}, 0, 0},
        {"a timestamp of a negative clock", {1, 8}, -2, 0},
        {"a timestamp", {1, 8}, 2, VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP},
        {"kind 10", {10, 8}, 1, 0},
    };
    for (const Row& r : rows) {
        vandrel::HandOffLayout layout;
        layout.extrabytes = 16;
        layout.tsclock = r.clock;
        layout.frameinfo = {r.entry};
        OrvixcamFrameInfo info{};
        EXPECT_EQ(vandrel::DecodeFrameTrailer(layout, data.data(), data.size(), info), r.flags)
            << r.what;
        EXPECT_EQ(info.flag, r.flags) << r.what;
    }
}

TEST(FrameTrailer, FurtherFieldsAndTheLateTimestampConversion) {
    std::vector<uint8_t> data(24, 0);
    const uint32_t count = 3, brightness = 120, percent = 200;
    // One more than 32 bits can hold, so the comparison fails if only half of the sum is read.
    const uint64_t sum = 0x100000000ull;
    std::memcpy(&data[0], &count, 4);
    std::memcpy(&data[4], &sum, 8);
    std::memcpy(&data[12], &brightness, 4);
    std::memcpy(&data[16], &percent, 4);
    vandrel::HandOffLayout layout;
    layout.extrabytes = 24;
    layout.tsclock = 4;
    // Kinds 6 to 9 fill focus count, focus sum, brightness and percent; a
    // timestamp entry at offset 0 turns the timestamp already there into time.
    layout.frameinfo = {{6, 24}, {7, 20}, {8, 12}, {9, 8}, {1, 0}};
    OrvixcamFrameInfo info{};
    // The information arrives with a timestamp of 400 ticks already marked as present. With a
    // clock of 4 the entry at offset 0 turns it into 100.
    info.flag = VANDRELCAM_FRAMEINFO_FLAG_TIMESTAMP;
    info.timestamp = 400;
    // The result is 0 although four fields are filled: kinds 6 to 9 add no flag to it, nor does
    // the late conversion.
    EXPECT_EQ(vandrel::DecodeFrameTrailer(layout, data.data(), data.size(), info), 0u);
    EXPECT_EQ(info.focuscount, count);
    EXPECT_EQ(info.focussum, sum);
    EXPECT_EQ(info.brightness, 120);
    EXPECT_EQ(info.brightpercent, 200);
    EXPECT_EQ(info.timestamp, 100u);
}

TEST(TimeoutMode, FollowsTheDebuggerOnlyInModeZero) {
    // Any process id other than 0 counts as traced. A status text without the TracerPid line, or
    // an empty one, counts as not traced.
    EXPECT_TRUE(vandrel::TracedInStatus("Name:\tx\nTracerPid:\t4711\nUid:\t0\n"));
    EXPECT_FALSE(vandrel::TracedInStatus("Name:\tx\nTracerPid:\t0\n"));
    EXPECT_FALSE(vandrel::TracedInStatus("Name:\tx\n"));
    EXPECT_FALSE(vandrel::TracedInStatus(""));
    // Mode 0 sends 1 only while traced; mode 1 sends 0 and mode 2 sends 1 whether traced or not.
    // This is why the device test stores mode 2 and finds a 1 at the camera.
    struct Row {
        uint32_t stored;
        bool traced;
        uint32_t sent;
    } rows[] = {{0, false, 0}, {0, true, 1},  {1, false, 0},
                {1, true, 0},  {2, false, 1}, {2, true, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(vandrel::TimeoutModeSent(r.stored, r.traced), r.sent)
            << r.stored << " " << r.traced;
}

}  // namespace
}  // namespace nettest
