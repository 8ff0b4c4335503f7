// The main road as a host walks it, through the C interface only: list the
// cameras, open one, stream in pull or push mode, pull frames with their
// information, stop and close. The pipeline object passes raw frames through.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

#include "api/delivery_stream_fixture.h"
#include "api/loaded_library.h"

namespace vandrel::test {
namespace {

// What a host's event callback sees.
struct HostEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<unsigned> codes;
    std::vector<std::thread::id> threads;
    std::vector<size_t> queuedAtImage;  // frames waiting when event 4 arrived
    HVandrelcam handle = nullptr;

    static void Callback(unsigned code, void* context) {
        auto* events = static_cast<HostEvents*>(context);
        size_t queued = 0;
        if (code == VANDRELCAM_EVENT_IMAGE && events->handle) {
            OrvixcamFrameInfoV3 info{};
            queued = Vandrelcam_PullImageV3(events->handle, nullptr, 0, 24, 0, &info) == S_OK;
        }
        std::lock_guard<std::mutex> lock(events->mutex);
        events->codes.push_back(code);
        events->threads.push_back(std::this_thread::get_id());
        if (code == VANDRELCAM_EVENT_IMAGE) events->queuedAtImage.push_back(queued);
        events->changed.notify_all();
    }
    size_t Count(unsigned code) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
};

class MainRoad : public DeliveryStreamTest {
  protected:
    HVandrelcam OpenFirst() {
        Plug();
        OrvixcamDeviceV2 list[VANDRELCAM_MAX]{};
        const unsigned n = Vandrelcam_EnumV2(list);
        EXPECT_EQ(n, 1u);
        if (n != 1) return nullptr;
        return Vandrelcam_Open(list[0].id);
    }
};

TEST_F(MainRoad, PullModeAnnouncesEachQueuedFrameAndPullsItWithItsInformation) {
    HVandrelcam h = OpenFirst();
    ASSERT_NE(h, nullptr);
    HostEvents events;
    events.handle = h;
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &HostEvents::Callback, &events), S_OK);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) >= 1; }));

    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    OrvixcamFrameInfoV3 info{};
    ASSERT_EQ(Vandrelcam_PullImageV3(h, image.data(), 0, 24, 0, &info), S_OK);
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    EXPECT_GT(info.seq, 0u);
    EXPECT_NE(info.flag & VANDRELCAM_FRAMEINFO_FLAG_SEQ, 0u);
    // A grey pipeline output: the three channels of a pixel agree.
    EXPECT_EQ(image[3 * 100], image[3 * 100 + 1]);

    // The timed forms and the pitch rules on live frames.
    OrvixcamFrameInfoV3 waited{};
    EXPECT_EQ(Vandrelcam_WaitImageV3(h, 2000, image.data(), 0, 24, -1, &waited), S_OK);
    EXPECT_GT(waited.seq, info.seq);
    EXPECT_EQ(Vandrelcam_WaitImageV3(h, 2000, image.data(), 0, 48, 0, &waited), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_WaitImageV3(h, 2000, nullptr, 0, 24, 0, nullptr), E_INVALIDARG);

    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
    std::lock_guard<std::mutex> lock(events.mutex);
    // Only the first event 4 is sure to find its frame: later ones race with
    // the pulls of this thread, which may already have taken it.
    ASSERT_FALSE(events.queuedAtImage.empty());
    EXPECT_EQ(events.queuedAtImage.front(), 1u) << "event 4 before the frame";
    // Without the callback thread, event 4 comes on the thread that queued
    // the frame: one library thread, not the host's.
    for (size_t i = 0; i < events.codes.size(); ++i) {
        if (events.codes[i] != VANDRELCAM_EVENT_IMAGE) continue;
        EXPECT_NE(events.threads[i], std::this_thread::get_id());
        EXPECT_EQ(events.threads[i], events.threads[0]);
    }
}

TEST_F(MainRoad, ANullEventCallbackStillStartsPullMode) {
    HVandrelcam h = OpenFirst();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), S_OK);
    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    unsigned width = 0, height = 0;
    ASSERT_TRUE(WaitFor(
        [&] { return Vandrelcam_PullImage(h, image.data(), 24, &width, &height) == S_OK; }));
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_EQ(Vandrelcam_PullImage(h, nullptr, 24, &width, nullptr), E_INVALIDARG);
    Vandrelcam_Stop(h);
    Vandrelcam_Close(h);
}

struct HostFrames {
    std::atomic<int> frames{0};
    std::atomic<int> nulls{0};
    std::atomic<uint32_t> width{0};
    static void Callback(const void* data, const OrvixcamFrameInfoV2* info, int, void* context) {
        auto* frames = static_cast<HostFrames*>(context);
        if (!data) {
            ++frames->nulls;
            return;
        }
        frames->width = info->width;
        ++frames->frames;
    }
};

TEST_F(MainRoad, PushModeHandsEachFrameToTheDataCallback) {
    HVandrelcam h = OpenFirst();
    ASSERT_NE(h, nullptr);
    HostFrames frames;
    HostEvents events;
    ASSERT_EQ(Vandrelcam_StartPushModeV3(h, &HostFrames::Callback, &frames, &HostEvents::Callback,
                                         &events),
              S_OK);
    ASSERT_TRUE(WaitFor([&] { return frames.frames.load() >= 5; }));
    EXPECT_EQ(frames.width.load(), 640u);
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_IMAGE), 0u) << "push mode queues nothing";
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
    EXPECT_EQ(frames.nulls.load(), 0);
}

TEST_F(MainRoad, WithTheCallbackThreadEventsArriveInOrderOnItsThread) {
    HVandrelcam h = OpenFirst();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(LastDeliveryCamera(), nullptr);
    LastDeliveryCamera()->PutCallbackThreadOption(true);
    HostEvents events;
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &HostEvents::Callback, &events), S_OK);
    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    uint32_t lastSeq = 0;
    for (int pulled = 0; pulled < 5;) {
        ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) > size_t(pulled); }));
        OrvixcamFrameInfoV3 info{};
        if (Vandrelcam_PullImageV3(h, image.data(), 0, 24, 0, &info) != S_OK) continue;
        EXPECT_GT(info.seq, lastSeq) << "frames come out in order";
        lastSeq = info.seq;
        ++pulled;
    }
    Vandrelcam_Stop(h);
    Vandrelcam_Close(h);
    std::lock_guard<std::mutex> lock(events.mutex);
    ASSERT_FALSE(events.threads.empty());
    for (const auto& id : events.threads) {
        EXPECT_EQ(id, events.threads[0]) << "one callback thread";
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// The same road as a host program takes it: the shared library loaded by
// name, its own model table and pipeline, the simulated Model09 on the bus the
// library sees.
struct HostRoad {
    LoadedLibrary library;
    decltype(&Vandrelcam_EnumV2) enumerate = VANDREL_EXPORT(library, Vandrelcam_EnumV2);
    decltype(&Vandrelcam_Open) open = VANDREL_EXPORT(library, Vandrelcam_Open);
    decltype(&Vandrelcam_StartPullModeWithCallback) startPull =
        VANDREL_EXPORT(library, Vandrelcam_StartPullModeWithCallback);
    decltype(&Vandrelcam_WaitImageV3) wait = VANDREL_EXPORT(library, Vandrelcam_WaitImageV3);
    decltype(&Vandrelcam_PullImageV3) pull = VANDREL_EXPORT(library, Vandrelcam_PullImageV3);
    decltype(&Vandrelcam_Stop) stop = VANDREL_EXPORT(library, Vandrelcam_Stop);
    decltype(&Vandrelcam_Close) close = VANDREL_EXPORT(library, Vandrelcam_Close);

    bool Complete() const {
        return library.Loaded() && enumerate && open && startPull && wait && pull && stop && close;
    }
};

// Event 4 in the host's callback, with a peek through the loaded library.
struct LoadedHostEvents {
    std::mutex mutex;
    std::vector<unsigned> codes;
    std::vector<int> queuedAtImage;
    HostRoad* lib = nullptr;
    HVandrelcam handle = nullptr;
    static void Callback(unsigned code, void* context) {
        auto* self = static_cast<LoadedHostEvents*>(context);
        int queued = -1;
        if (code == VANDRELCAM_EVENT_IMAGE && self->handle) {
            OrvixcamFrameInfoV3 info{};
            queued = self->lib->pull(self->handle, nullptr, 0, 24, 0, &info) == S_OK;
        }
        std::lock_guard<std::mutex> lock(self->mutex);
        self->codes.push_back(code);
        if (code == VANDRELCAM_EVENT_IMAGE) self->queuedAtImage.push_back(queued);
    }
};

TEST(MainRoadLoadedLibrary, PullModeThroughTheModelsOwnPipeline) {
    usbsim::Device cam = PlugModel09();
    HostRoad lib;
    ASSERT_TRUE(lib.Complete()) << dlerror();
    OrvixcamDeviceV2 list[VANDRELCAM_MAX]{};
    ASSERT_EQ(lib.enumerate(list), 1u);
    HVandrelcam h = lib.open(list[0].id);
    ASSERT_NE(h, nullptr);
    LoadedHostEvents events;
    events.lib = &lib;
    events.handle = h;
    ASSERT_EQ(lib.startPull(h, &LoadedHostEvents::Callback, &events), S_OK);
    // The first event 4 is awaited before the first pull, so its peek cannot
    // race with the pull for the same frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    auto announced = [&] {
        std::lock_guard<std::mutex> lock(events.mutex);
        return !events.queuedAtImage.empty();
    };
    while (!announced() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(announced());
    const OrvixcamResolution res = list[0].model->res[0];
    std::vector<uint8_t> image(RowBytes(res.width, 24) * res.height);
    OrvixcamFrameInfoV3 info{};
    ASSERT_EQ(lib.wait(h, 3000, image.data(), 0, 24, 0, &info), S_OK);
    EXPECT_EQ(info.width, res.width);
    EXPECT_EQ(info.height, res.height);
    EXPECT_TRUE(std::any_of(image.begin(), image.end(), [](uint8_t v) { return v != 0; }))
        << "the pipeline wrote the image";
    EXPECT_EQ(lib.stop(h), S_OK);
    lib.close(h);
    usbsim::Reset();
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.queuedAtImage.front(), 1) << "event 4 after the frame";
}

}  // namespace
}  // namespace vandrel::test
