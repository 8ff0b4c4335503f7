// The UVC capture session on the frame generator over simulated UVC cameras:
// device match, format choice and size list, stride and buffer reuse, the
// BGRA to RGB conversion and the callback rule.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "camera/uvc/uvc_generator_backend.h"
#include "camera/uvc/uvc_pixel_convert.h"
#include "camera/uvc/zxscmos_oc.h"
#include "tests/app/camera/uvc/uvc_sim_support.h"

namespace {

using namespace uvctest;

// Exercises a ZXSCMOSOC capture session from lookup to stop. Simulated cameras are plugged first,
// a UvcGeneratorBackend lists them, and init picks one by id and opens its controls over libusb.
// Frames reach the session either from the generator's preview or straight through onFrame, and
// come out as RGB rows at the installed callback. Two tests call the pixel conversion directly,
// and the last two also read the camera's record of class requests to see which control traffic a
// call caused.
usbsim::UvcStreamFormat format(bool mjpeg, std::vector<usbsim::UvcFrameSize> frames) {
    usbsim::UvcStreamFormat f;
    f.mjpeg = mjpeg;
    f.frames = std::move(frames);
    return f;
}

// The order of the formats is kept and matters: the tests below expect listings and default
// choices to follow it.
usbsim::UvcLayout withFormats(std::vector<usbsim::UvcStreamFormat> formats) {
    usbsim::UvcLayout layout;
    layout.formats = std::move(formats);
    return layout;
}

TEST(UvcCaptureTest, TheGeneratorListsEveryVideoCameraWithItsFormats) {
    PluggedCameras plugged;
    // One YUY2 size and two Motion-JPEG sizes give three entries, one for each pair of format and
    // size, in the order of the layout.
    plugged.add(plugUvc(
        0xAA47, 0x2111,
        withFormats({format(false, {{320, 240, 666666}}), format(true, {{800, 600}, {320, 240}})}),
        40));
    usbsim::PlugSpec other;  // a camera of the library: no video interface
    other.bus = 3;
    other.address = 41;
    usbsim::Device plain = usbsim::Plug(other);
    UvcGeneratorBackend backend;
    const auto devices = backend.devices();
    // Unplugged only after the listing was taken, so the single entry expected below shows that
    // this camera was present and left out.
    plain.Unplug();
    ASSERT_EQ(devices.size(), 1u);
    // The id is made of bus 3, address 40 and the vendor and product as eight lower-case hex
    // digits.
    EXPECT_EQ(devices[0].uniqueId, "generated-3-40-aa472111");
    ASSERT_EQ(devices[0].formats.size(), 3u);
    EXPECT_EQ(devices[0].formats[0].width, 320);
    EXPECT_EQ(devices[0].formats[0].fourcc, uvcFourcc('Y', 'U', 'Y', '2'));
    EXPECT_EQ(devices[0].formats[1].width, 800);
    EXPECT_EQ(devices[0].formats[1].height, 600);
    EXPECT_EQ(devices[0].formats[1].fourcc, kUvcFourccMjpeg);
    // One digit short of the real id: open wants the whole id, unlike init, which goes by its end.
    EXPECT_EQ(backend.open("generated-3-40-aa47211"), nullptr);
    EXPECT_NE(backend.open(devices[0].uniqueId), nullptr);
}

TEST(UvcCaptureTest, TheDeviceIsFoundByTheLastEightCharactersOfItsUniqueId) {
    PluggedCameras plugged;
    plugged.add(plugUvc(0xAA47, 0x2111));
    UvcGeneratorBackend backend;
    // Only the last eight characters asked for are compared, so a prefix such as "xy" does no
    // harm. The comparison is case-sensitive, and an id shorter than eight characters finds
    // nothing.
    const struct {
        const char* id;
        bool found;
    } cases[] = {{"aa472111", true},  {"xyaa472111", true}, {"AA472111", false},
                 {"aa472112", false}, {"472111", false},    {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ZXSCMOSOC::init(c.id, backend, makeUvcLibusbTransport) != nullptr, c.found)
            << c.id;
}

TEST(UvcCaptureTest, FormatsChooseMotionJpegAndListEachSizeOnce) {
    const auto yuy2 = [](uint16_t w, uint16_t h) { return format(false, {{w, h}}); };
    const auto mjpeg = [](std::vector<usbsim::UvcFrameSize> f) {
        return format(true, std::move(f));
    };
    struct Case {
        const char* name;
        uint16_t product;
        std::vector<usbsim::UvcStreamFormat> formats;
        QSize active;
        QList<QSize> sizes;
        // Index into sizes, passed to setPreviewRes; picked is the resolution expected afterwards.
        int pick;
        QSize picked;
    };
    // In the shared-size case the raw entries are 640x480, 640x480 and 1280x720. Index 1 of the
    // raw list would give 640x480 again, while index 1 of the merged list gives 1280x720. In the
    // last case product 0x510B loses its leading 1920x1080 entry, so index 0 means 640x480.
    const Case cases[] = {
        {"first Motion-JPEG of two",
         0x2111,
         {yuy2(640, 480), mjpeg({{800, 600}, {320, 240}})},
         QSize(800, 600),
         {QSize(640, 480), QSize(800, 600), QSize(320, 240)},
         2,
         QSize(320, 240)},
        {"no Motion-JPEG keeps the active format",
         0x2111,
         {yuy2(320, 240), yuy2(640, 480)},
         QSize(320, 240),
         {QSize(320, 240), QSize(640, 480)},
         1,
         QSize(640, 480)},
        // An index of the size list picks that size (its Motion-JPEG format
        // first), not the raw format list's entry of the same number.
        {"a shared size",
         0x2111,
         {yuy2(640, 480), mjpeg({{640, 480}, {1280, 720}})},
         QSize(640, 480),
         {QSize(640, 480), QSize(1280, 720)},
         1,
         QSize(1280, 720)},
        {"its first format dropped",
         0x510B,
         {yuy2(1920, 1080), yuy2(640, 480), mjpeg({{320, 240}})},
         QSize(320, 240),
         {QSize(640, 480), QSize(320, 240)},
         0,
         QSize(640, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluggedCameras plugged;
        plugged.add(plugUvc(0xAA47, c.product, withFormats(c.formats)));
        UvcGeneratorBackend backend;
        // Eight digits and the terminating null. The format is lower-case because the lookup is
        // case-sensitive: 0x510B has to become "aa47510b".
        char id[9];
        std::snprintf(id, sizeof id, "aa47%04x", c.product);
        auto oc = ZXSCMOSOC::init(id, backend, makeUvcLibusbTransport);
        ASSERT_NE(oc, nullptr);
        EXPECT_EQ(oc->getRes(), c.active);
        EXPECT_EQ(oc->getReso(), c.sizes);
        // No preview is running here, so the choice has to show in getRes at once, without a
        // start.
        oc->setPreviewRes(c.pick);
        EXPECT_EQ(oc->getRes(), c.picked);
        oc->setPreviewRes(99);  // outside the list: nothing
        EXPECT_EQ(oc->getRes(), c.picked);
    }
}

// Frames handed to the capture object as a device would.
class CaptureFrames : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use oc without
    // checking it again.
    void SetUp() override {
        sim = &plugged.add(plugUvc(0xAA47, 0x2111));
        oc = ZXSCMOSOC::init("aa472111", backend, makeUvcLibusbTransport);
        ASSERT_NE(oc, nullptr);
    }
    // Static so that it can serve as a ZxFrameCallback; the fixture comes back through the context
    // pointer. It keeps the data pointer without copying the pixels, which lets the tests look
    // into the session's own buffer after feed returns.
    static void count(void* context, int width, int height, void* data) {
        auto* self = static_cast<CaptureFrames*>(context);
        ++self->calls;
        self->lastW = width;
        self->lastH = height;
        self->lastData = static_cast<uint8_t*>(data);
    }
    // The pixels live in a member, so they stay valid after the call and can be handed over again.
    // The fill goes into every byte, row padding and alpha included. The cast makes the size
    // product a size_t rather than an int.
    void feed(int width, int height, int bytesPerRow, uint8_t fill = 0x40) {
        source.assign(static_cast<size_t>(bytesPerRow) * height, fill);
        oc->onFrame({source.data(), width, height, bytesPerRow});
    }

    // Members are destroyed from the last to the first, so the session goes before the backend it
    // was opened on, and both go before the cameras are unplugged. Keep this order when adding
    // members.
    PluggedCameras plugged;
    SimUvc* sim = nullptr;
    UvcGeneratorBackend backend;
    std::unique_ptr<ZXSCMOSOC> oc;
    std::vector<uint8_t> source;
    int calls = 0, lastW = 0, lastH = 0;
    uint8_t* lastData = nullptr;
};

TEST_F(CaptureFrames, TheCallbackRunsOnlyWithBothCallbackAndContext) {
    const struct {
        ZxFrameCallback callback;
        bool context;
        int calls;
    } cases[] = {{nullptr, false, 0}, {&count, false, 0}, {nullptr, true, 0}, {&count, true, 1}};
    for (const auto& c : cases) {
        calls = 0;
        oc->installCallBack(c.callback, c.context ? this : nullptr);
        // Sixteen pixels of four bytes, without padding. The count is read straight afterwards, so
        // onFrame has to run the callback before it returns.
        feed(16, 4, 64);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(oc->videoW(), 16);  // converted either way
    }
}

TEST_F(CaptureFrames, RowsArePaddedToFourBytesAndTheBufferFollowsTheSize) {
    oc->installCallBack(&count, this);
    // The stride is width * 3 rounded up to a multiple of 4: 1000 gives 3000 as it is, 1001 gives
    // 3003 and so 3004, 1 gives 3 and so 4, 3 gives 9 and so 12.
    const struct {
        int width, height;
        size_t stride;
    } sizes[] = {{1000, 600, 3000}, {1001, 600, 3004}, {1, 1, 4}, {3, 2, 12}};
    for (const auto& s : sizes) {
        // Eight extra bytes end each source row, so its length is neither width * 4 nor the
        // destination stride.
        feed(s.width, s.height, s.width * 4 + 8);
        // lastData is null until the callback has run, and the pointer arithmetic below needs it.
        ASSERT_EQ(calls > 0, true);
        EXPECT_EQ(lastW, s.width);
        EXPECT_EQ(lastH, s.height);
        // The last row's last pixel is converted, the padding after it kept.
        const uint8_t* last = lastData + s.stride * (s.height - 1) + 3 * (s.width - 1);
        EXPECT_EQ(last[0], 0x40);
    }
    feed(640, 480, 2560);
    const uint8_t* first = lastData;
    feed(640, 480, 2560);
    EXPECT_EQ(lastData, first);  // one size: the buffer is reused
    // Malformed frames are dropped.
    const int before = calls;
    oc->onFrame({nullptr, 640, 480, 2560});
    // A row of 640 BGRA pixels needs 2560 bytes, so 100 cannot hold one. The source still holds
    // the full frame fed above; only the stated row length is wrong.
    oc->onFrame({source.data(), 640, 480, 100});
    oc->onFrame({source.data(), 0, 480, 2560});
    EXPECT_EQ(calls, before);
}

TEST(UvcCaptureTest, BgraBecomesRgbAndTheDestinationPaddingIsKept) {
    // Two rows of two pixels, source rows of 12 bytes, destination rows of 8.
    const uint8_t src[] = {1, 2, 3, 255, 4,  5,  6,  255, 0xAA, 0xAA, 0xAA, 0xAA,
                           7, 8, 9, 0,   10, 11, 12, 0,   0xAA, 0xAA, 0xAA, 0xAA};
    uint8_t dst[16];
    // The fill differs from every converted value, so a write into the two padding bytes of a row
    // would show.
    std::fill(std::begin(dst), std::end(dst), 0xEE);
    // The first pixel 1, 2, 3, 255 becomes 3, 2, 1: the colour order is reversed and the fourth
    // byte dropped.
    bgraToRgb888(src, 12, 2, 2, dst, 8);
    const uint8_t expected[] = {3, 2, 1, 6, 5, 4, 0xEE, 0xEE, 9, 8, 7, 12, 11, 10, 0xEE, 0xEE};
    EXPECT_TRUE(std::equal(std::begin(dst), std::end(dst), std::begin(expected)));
    bgraToRgb888(nullptr, 12, 2, 2, dst, 8);  // nothing to convert, nothing touched
    bgraToRgb888(src, 12, 0, 2, dst, 8);
    EXPECT_TRUE(std::equal(std::begin(dst), std::end(dst), std::begin(expected)));
}

// Rows long enough for every vector width, with a tail none of them covers.
TEST(UvcCaptureTest, EveryProcessorFormConvertsAsThePlainOne) {
    // Blocks of 4, 8, 16 or 32 pixels leave 3, 3, 11 or 11 of the 203 pixels over. Rows are 832
    // bytes in the source and 616 in the destination.
    constexpr int kWidth = 203, kHeight = 3, kSrcRow = kWidth * 4 + 20, kDstRow = kWidth * 3 + 7;
    std::vector<uint8_t> src(size_t{kSrcRow} * kHeight);
    // The i / 251 term keeps the pattern from repeating every 256 bytes, so reading from a wrong
    // offset is likely to show.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 251);
    std::vector<uint8_t> expected(size_t{kDstRow} * kHeight, 0xEE);
    // The reference is worked out here, independently of the code under test: output byte c of a
    // pixel comes from source byte 2 - c.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                expected[size_t{y} * kDstRow + 3 * x + c] =
                    src[size_t{y} * kSrcRow + 4 * x + 2 - c];
    const std::vector<BgraToRgbVariant> variants = bgraToRgb888Variants();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(variants.empty());
    for (const BgraToRgbVariant& variant : variants) {
        SCOPED_TRACE(variant.name);
        std::vector<uint8_t> dst(expected.size(), 0xEE);
        variant.convert(src.data(), kSrcRow, kWidth, kHeight, dst.data(), kDstRow);
        // The whole buffers are compared, so a form that writes past its 609 bytes into the row's
        // padding fails too.
        EXPECT_EQ(dst, expected);
    }
}

TEST(UvcCaptureTest, TheProbesSwitchTheAutomaticModesOn) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(0xAA47, 0x2111));
    UvcGeneratorBackend backend;
    auto oc = ZXSCMOSOC::init("aa472111", backend, makeUvcLibusbTransport);
    // The camera starts in manual exposure, so a positive answer has to come from the probe's own
    // write of the automatic mode.
    sim.with(
        [](usbsim::UvcProfile& p) { p.Control(usbsim::UvcEntity::kCameraTerminal, 0x02).cur = 1; });
    EXPECT_TRUE(oc->isAutoExposureSupport());
    EXPECT_TRUE(oc->isWhiteBalanceSupport());
    const auto requests = sim.classRequests();
    // Each probe writes the mode and then reads it back: requests 0 and 2 are the writes.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].data, bytes({8}));
    EXPECT_EQ(requests[2].data, bytes({1}));
    // A camera that refuses the mode answers with its own.
    usbsim::ControlFault stall;
    stall.kind = usbsim::ControlFault::kStall;
    // Only the write is stalled. The reads still succeed and return the modes set just below,
    // neither of which counts as automatic.
    stall.request = 0x01;
    sim.device.Inject(stall);
    sim.with([](usbsim::UvcProfile& p) {
        p.Control(usbsim::UvcEntity::kCameraTerminal, 0x02).cur = 2;
        p.Control(usbsim::UvcEntity::kProcessingUnit, 0x0B).cur = 0;
    });
    EXPECT_FALSE(oc->isAutoExposureSupport());
    EXPECT_FALSE(oc->isWhiteBalanceSupport());
}

TEST(UvcCaptureTest, AStoppedSessionDeliversNothingAndControlsNothing) {
    PluggedCameras plugged;
    SimUvc& sim = plugged.add(plugUvc(0xAA47, 0x2111));
    UvcGeneratorBackend backend;
    backend.setFramesPerSecond(200);
    auto oc = ZXSCMOSOC::init("aa472111", backend, makeUvcLibusbTransport);
    std::atomic<int> frames{0};
    oc->installCallBack([](void* c, int, int, void*) { ++*static_cast<std::atomic<int>*>(c); },
                        &frames);
    ASSERT_TRUE(oc->startPreview());
    EXPECT_TRUE(oc->isCameraRunning());
    // Waits at most two seconds, and leaves as soon as three frames have come.
    for (int i = 0; i < 200 && frames < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(frames.load(), 3);
    oc->stopCamera();
    const int after = frames;
    // At 200 frames a second, 30 ms would bring about six more frames if the stream were still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(frames.load(), after);
    EXPECT_FALSE(oc->isCameraRunning());
    EXPECT_EQ(oc->getRes(), QSize(0, 0));
    // Drops what was sent before, so the check below sees only what setGain causes after the stop.
    sim.device.ClearJournal();
    oc->setGain(5);
    EXPECT_TRUE(sim.classRequests().empty());
}

}  // namespace
