// Delivery on the simulated Model06 with a pass-through pipeline object: the
// back-buffer wait of pull mode, the newest-frame rule of negative real-time
// mode, the end of a stream after a grab error, raw output; and the frame
// preparation helpers (GMCY conversion, FourCC).
#include <gtest/gtest.h>

#include "api/delivery/delivery_gmcy.h"
#include "api/delivery_stream_fixture.h"

namespace vandrel::test {
namespace {

// Runs whole streams on the simulated camera and checks how many frames, events and callbacks come
// out. A test builds the camera, starts it with pull or push callbacks, waits on counters that the
// running stream raises, and only then looks at the queue or the log. The camera pointer is shared
// with TearDown, which closes whatever it still refers to, so a test that closes the camera itself
// must set it to null. The conversion tests at the end need no stream.
class Delivery : public DeliveryStreamTest {
  protected:
    // Overwrites the camera pointer without closing what it held, so a loop has to close the
    // previous camera first. The camera receives the address of the fixture's own copy of the
    // model row.
    DeliveryStreamCamera& Build(const char* params = "") {
        Plug();
        const ModelEntry& row = StreamModelRow();
        info = row.info;
        camera = new DeliveryStreamCamera(Id().c_str(), &info,
                                          std::make_unique<Implcfg>(info.name, params));
        return *camera;
    }
    void TearDown() override {
        if (camera) camera->Close();
        DeliveryStreamTest::TearDown();
    }
    // Sets no data or header callback, so frames stay in the pull queue until PullImage takes
    // them.
    StreamCallbacks Pull() {
        StreamCallbacks cb;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        return cb;
    }

    OrvixcamModelInfo info{};
    DeliveryStreamCamera* camera = nullptr;
    EventLog events;
};

TEST_F(Delivery, WithoutPullsThePipelineWaitsForABackBufferAndEachPullLetsOneFrameThrough) {
    Build();
    ASSERT_EQ(camera->start(Pull()), S_OK);
    auto queued = [&] { return camera->Queues().QueuedCount(FrameQueues::Queue::kPull); };
    ASSERT_TRUE(WaitFor([&] { return queued() == 3 && camera->Counters().backWaits.load() >= 1; }));
    // Gives a wrong fourth frame time to show up before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queued(), 3u) << "no fourth frame without a back buffer";
    // Taken before the pull, so that a higher value later means the pipeline has blocked anew.
    const uint32_t waits = camera->Counters().backWaits.load();

    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    ASSERT_EQ(camera->PullImage(image.data(), 24, 0, nullptr), S_OK);
    // Once the pipeline waits again, the queue has settled: 3 - 1 + 1 = 3 frames, and 3 + 1 = 4
    // image events.
    ASSERT_TRUE(WaitFor([&] { return camera->Counters().backWaits.load() > waits; }));
    EXPECT_EQ(queued(), 3u) << "one pull, one more frame";
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_IMAGE), 4u);
    camera->stop();
}

TEST_F(Delivery, NegativeRealTimeKeepsOnlyTheNewestFrame) {
    Build();
    camera->SetRealTime(-1);
    ASSERT_EQ(camera->start(Pull()), S_OK);
    // Six image events without a single pull mean that older frames had to give way to newer ones.
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) >= 6; }));
    // Held still, the queue shows what the pipeline left in it.
    ASSERT_EQ(camera->Pause(1), S_OK);
    // Lets a frame that was already under way when the pause began reach the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(camera->Queues().QueuedCount(FrameQueues::Queue::kPull), 1u);
    OrvixcamFrameInfoV2 first{}, second{};
    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    ASSERT_EQ(camera->PullImage(image.data(), 24, 0, &first), S_OK);
    EXPECT_EQ(camera->PullImage(image.data(), 24, 0, &second), E_PENDING);
    camera->stop();
}

// Counts callbacks with and without data. The counters are atomic because the test polls them
// while the stream runs.
struct NullCounter {
    std::atomic<int> nulls{0};
    std::atomic<int> frames{0};
    static void Callback(const void* data, const OrvixcamFrameInfoV2*, int, void* context) {
        auto* self = static_cast<NullCounter*>(context);
        if (data)
            ++self->frames;
        else
            ++self->nulls;
    }
};

TEST_F(Delivery, AGrabErrorGivesOneNullDataCallbackThenTheLostOrErrorEvent) {
    // -2 has to end in the disconnected event and -1 in the error event. A new camera is built for
    // each code.
    for (const int32_t code : {-2, -1}) {
        Build();
        NullCounter counter;
        StreamCallbacks cb;
        cb.v2 = &NullCounter::Callback;
        cb.dataContext = &counter;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        ASSERT_EQ(camera->start(cb), S_OK);
        // Two good frames first, so the error hits a stream that is already delivering.
        ASSERT_TRUE(WaitFor([&] { return counter.frames.load() >= 2; }));
        camera->pipeline.Script({code});
        const unsigned expected =
            code == -2 ? VANDRELCAM_EVENT_DISCONNECTED : VANDRELCAM_EVENT_ERROR;
        ASSERT_TRUE(WaitFor([&] { return events.Count(expected) == 1; })) << code;
        // Read as soon as the event is seen, so this also requires the null callback to come
        // before the event.
        EXPECT_EQ(counter.nulls.load(), 1) << code;
        camera->Close();
        camera = nullptr;
        // Emptied so that the wait for a count of 1 in the next round cannot be met by an old
        // entry.
        events.codes.clear();
    }
}

struct HeaderLog {
    std::atomic<int> frames{0};
    OrvixcamImageHeader header{};
    std::vector<uint8_t> first;
    std::mutex mutex;
    static void Callback(const void* data, const OrvixcamImageHeader* header, int, void* context) {
        auto* self = static_cast<HeaderLog*>(context);
        if (!data) return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->header = *header;
        const auto* bytes = static_cast<const uint8_t*>(data);
        self->first.assign(bytes, bytes + 16);
        // Raised last and under the lock, so whoever sees the count and then takes the mutex finds
        // a stored header.
        ++self->frames;
    }
};

TEST_F(Delivery, ProcessedAndRawPushFramesCarryTheirHeader) {
    for (const bool raw : {false, true}) {
        Build();
        HeaderLog log;
        StreamCallbacks cb;
        cb.header = &HeaderLog::Callback;
        cb.dataContext = &log;
        // Processed output is 8 bits wide too, so bitcount is equal in both rounds and compression
        // has to tell them apart.
        camera->pipeline.rgb = kGrey8;
        camera->SetRawOption(raw);
        ASSERT_EQ(camera->start(cb), S_OK);
        ASSERT_TRUE(WaitFor([&] { return log.frames.load() >= 2; }));
        camera->stop();
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.header.size, 40u);
        EXPECT_EQ(log.header.planes, 1);
        EXPECT_EQ(log.header.width, 640);
        EXPECT_EQ(log.header.height, 480);
        if (raw) {
            EXPECT_EQ(log.header.bitcount, 8);
            EXPECT_NE(log.header.compression, 0u) << "raw frames name their mosaic";
            EXPECT_EQ(log.header.sizeimage, 640u * 480u);
            // Raw frames go round the processing step entirely.
            EXPECT_EQ(camera->pipeline.processed.load(), 0u);
        } else {
            EXPECT_EQ(log.header.bitcount, 8);
            EXPECT_EQ(log.header.compression, 0u);
            EXPECT_EQ(log.header.sizeimage, RowBytes(640, 8) * 480);
        }
        camera->Close();
        camera = nullptr;
    }
}

TEST(DeliveryGmcy, EdgeRowsAndColumnsRepeatTheirInnerNeighbours) {
    constexpr uint32_t w = 8, h = 6;
    std::vector<uint8_t> frame(w * h), scratch(w * h);
    // 37 is odd, so the 48 values all differ modulo 256, for example 7 * 37 = 259 gives 3. Equal
    // rows in the result therefore do not stem from a repeating input.
    for (uint32_t i = 0; i < w * h; ++i) frame[i] = static_cast<uint8_t>((i * 37) & 0xFF);
    ConvertGmcyToBayer(frame.data(), scratch.data(), w, h, false);
    auto row = [&](uint32_t r) { return std::vector<uint8_t>(&frame[r * w], &frame[r * w] + w); };
    // An edge row copies the row two further in, not its direct neighbour, which keeps its place
    // in the two-row mosaic. With six rows only 2 and 3 are inner: 0 and 4 repeat 2, 1 and 5
    // repeat 3.
    EXPECT_EQ(row(0), row(2));
    EXPECT_EQ(row(1), row(3));
    EXPECT_EQ(row(4), row(2));
    EXPECT_EQ(row(5), row(3));
    for (uint32_t r = 0; r < h; ++r) {
        EXPECT_EQ(frame[r * w], frame[r * w + 2]);
        // Columns follow the same step of two: column 7 repeats column 5.
        EXPECT_EQ(frame[r * w + w - 1], frame[r * w + w - 3]);
    }
}

TEST(DeliveryGmcy, TwelveBitSamplesStayWithinTwelveBits) {
    constexpr uint32_t w = 6, h = 6;
    std::vector<uint16_t> frame(w * h, 4095), scratch(w * h);
    // Index 14 is row 2, column 2, an inner pixel. One zero amid full-scale samples is the
    // sharpest contrast; a result below zero would wrap to a large uint16_t and fail the limit as
    // well.
    frame[14] = 0;
    ConvertGmcyToBayer(reinterpret_cast<uint8_t*>(frame.data()),
                       reinterpret_cast<uint8_t*>(scratch.data()), w, h, true);
    for (uint16_t v : frame) EXPECT_LE(v, 4095);
}

// Makes GetFourCC callable from the test.
class FourCcCamera : public DeliveryStreamCamera {
  public:
    using DeliveryStreamCamera::DeliveryStreamCamera;
    using DeliveryStreamCamera::GetFourCC;
};

TEST_F(Delivery, TheFourCcFollowsTheRegionsOffset) {
    Plug();
    info = StreamModelRow().info;
    // A local object that is never started; the fixture's pointer stays null, so TearDown closes
    // nothing.
    FourCcCamera c(Id().c_str(), &info, std::make_unique<Implcfg>(info.name, ""));
    c.pipeline.bayerOrderForTest = kBayerRggb;
    // The order of the frame cut at the region's left and top.
    for (uint32_t x : {0u, 1u, 2u})
        for (uint32_t y : {0u, 1u, 4u})
            EXPECT_EQ(c.GetFourCC(kFormatRaw8, x, y),
                      BayerFourCc(ShiftBayerOrder(kBayerRggb, x, y)))
                << x << ", " << y;
    EXPECT_EQ(c.GetFourCC(kFormatRaw12, 0, 0), kFourCcRggb);
    EXPECT_NE(c.GetFourCC(kFormatRaw12, 1, 0), kFourCcRggb) << "an odd column shifts the order";
    EXPECT_EQ(c.GetFourCC(kFormatRaw16, 1, 1), kFourCcBggr);
    // Unlike the raw formats above, this one keeps RGGB at an odd offset.
    EXPECT_EQ(c.GetFourCC(kFormatGmcy8, 1, 1), kFourCcRggb);
    // The first letter sits in the lowest byte: 0x55 is U, then 0x59 Y, 0x56 V, 0x59 Y.
    EXPECT_EQ(c.GetFourCC(kFormatUyvy, 0, 0), 0x59565955u);    // "UYVY"
    EXPECT_EQ(c.GetFourCC(kFormatYuv444, 0, 0), 0x34343459u);  // "Y444"
}

}  // namespace
}  // namespace vandrel::test
