// Stills at another resolution and the enumeration's model records as a host
// program sees them: through the loaded library on the simulated Model09,
// which streams 1280 x 960 and takes stills of 640 x 480 (resolution 1).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "api/camera/frame_queues.h"
#include "api/loaded_library.h"

namespace vandrel::test {
namespace {

constexpr unsigned kStillResolution = 1;
// Both sides differ from the video's 1280 x 960, so a still delivered at the stream's size would
// fail the checks.
constexpr uint32_t kStillWidth = 640;
constexpr uint32_t kStillHeight = 480;

// Counts the two events the tests wait for. The callback is static because the library takes a
// plain function, and the object comes back through the context pointer. The counters are atomic
// since the test polls them while events arrive.
struct EventCounts {
    std::atomic<unsigned> images{0};
    std::atomic<unsigned> stills{0};
    static void Callback(unsigned code, void* context) {
        auto* self = static_cast<EventCounts*>(context);
        if (code == VANDRELCAM_EVENT_IMAGE) ++self->images;
        if (code == VANDRELCAM_EVENT_STILLIMAGE) ++self->stills;
    }
};

// What the V3 data callback of push mode is handed for stills.
struct PushedStills {
    // Guards stills alone; videoFrames is atomic and is changed without it.
    std::mutex mutex;
    std::vector<OrvixcamFrameInfoV2> stills;
    std::atomic<unsigned> videoFrames{0};
    static void Data(const void* data, const OrvixcamFrameInfoV2* info, int still, void* context) {
        auto* self = static_cast<PushedStills*>(context);
        if (!still) ++self->videoFrames;
        // Video frames end here, already counted. A still without data or info is dropped. The
        // record is copied below, so the test never reads through the library's pointer after the
        // callback has returned.
        if (!still || !data || !info) return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->stills.push_back(*info);
    }
    // Takes the mutex itself, so it must not be called by code that already holds it: std::mutex
    // can't be locked twice by one thread.
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return stills.size();
    }
};

class HostStill : public ::testing::Test {
  protected:
    void SetUp() override {
        // Plugged in before the enumeration, which has to find exactly this one camera.
        camera_ = PlugModel09();
        ASSERT_TRUE(library_.Loaded()) << dlerror();
        OrvixcamDeviceV2 list[VANDRELCAM_MAX]{};
        ASSERT_EQ(VANDREL_EXPORT(library_, Vandrelcam_EnumV2)(list), 1u);
        handle_ = VANDREL_EXPORT(library_, Vandrelcam_Open)(list[0].id);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and then the handle may still be
        // null. The camera is closed before Reset takes the simulated device away.
        if (handle_) VANDREL_EXPORT(library_, Vandrelcam_Close)(handle_);
        usbsim::Reset();
    }
    HRESULT Snap() { return VANDREL_EXPORT(library_, Vandrelcam_Snap)(handle_, kStillResolution); }

    usbsim::Device camera_;
    LoadedLibrary library_;
    // The callbacks' contexts outlive the stream: the camera closes in
    // TearDown, after the test body has returned.
    EventCounts events_;
    PushedStills pushed_;
    HVandrelcam handle_ = nullptr;
};

TEST_F(HostStill, AFullStillInPullModeIsPulledAtItsOwnSize) {
    EventCounts& events = events_;
    ASSERT_EQ(VANDREL_EXPORT(library_, Vandrelcam_StartPullModeWithCallback)(
                  handle_, &EventCounts::Callback, &events),
              S_OK);
    // The first image shows that the stream is running before a still is asked for.
    ASSERT_TRUE(WaitUntil([&] { return events.images.load() >= 1; }));
    ASSERT_EQ(Snap(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return events.stills.load() == 1; }, 15000));

    auto pullStill = VANDREL_EXPORT(library_, Vandrelcam_PullStillImageV2);
    OrvixcamFrameInfoV2 peek{};
    ASSERT_EQ(pullStill(handle_, nullptr, 24, &peek), S_OK) << "the size, without taking it";
    EXPECT_EQ(peek.width, kStillWidth);
    EXPECT_EQ(peek.height, kStillHeight);
    EXPECT_NE(peek.flag & VANDRELCAM_FRAMEINFO_FLAG_STILL, 0u);

    // Sized from the peeked record: 640 pixels of 3 bytes make rows of 1920, and 480 rows need
    // 921600 bytes.
    std::vector<uint8_t> image(RowBytes(peek.width, 24) * peek.height);
    OrvixcamFrameInfoV2 pulled{};
    ASSERT_EQ(pullStill(handle_, image.data(), 24, &pulled), S_OK);
    EXPECT_EQ(pulled.width, kStillWidth);
    EXPECT_EQ(pulled.height, kStillHeight);
    // The same call with a null buffer succeeded while the still was waiting. Now it finds none,
    // so the pull above did remove it.
    EXPECT_EQ(pullStill(handle_, nullptr, 24, &peek), E_PENDING) << "the one still is taken";
}

TEST_F(HostStill, AFullStillInPushModeIsHandedOverAtItsOwnSize) {
    PushedStills& pushed = pushed_;
    EventCounts& events = events_;
    ASSERT_EQ(VANDREL_EXPORT(library_, Vandrelcam_StartPushModeV3)(
                  handle_, &PushedStills::Data, &pushed, &EventCounts::Callback, &events),
              S_OK);
    ASSERT_TRUE(WaitUntil([&] { return pushed.videoFrames.load() >= 1; }));
    ASSERT_EQ(Snap(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return pushed.Count() == 1; }, 15000));
    // The stream is still running, and a further still could grow the vector while it is read. The
    // lock ends with the test body, before TearDown closes the camera, so a callback waiting for
    // it can go on.
    std::lock_guard<std::mutex> lock(pushed.mutex);
    EXPECT_EQ(pushed.stills[0].width, kStillWidth);
    EXPECT_EQ(pushed.stills[0].height, kStillHeight);
}

TEST(HostModelRecords, LegacyRecordsCarryTheModelsMaximumSpeed) {
    usbsim::Device camera = PlugModel09();
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    OrvixcamDeviceV2 current[VANDRELCAM_MAX]{};
    OrvixcamDeviceLegacy legacy[VANDRELCAM_MAX]{};
    ASSERT_EQ(VANDREL_EXPORT(library, Vandrelcam_EnumV2)(current), 1u);
    ASSERT_EQ(VANDREL_EXPORT(library, Vandrelcam_Enum)(legacy), 1u);
    ASSERT_NE(legacy[0].model, nullptr);
    // Without this check two records that both hold zero would pass the comparison below.
    EXPECT_GT(current[0].model->maxspeed, 0u);
    EXPECT_EQ(legacy[0].model->maxspeed, current[0].model->maxspeed);
    EXPECT_EQ(legacy[0].model->preview, current[0].model->preview);
    usbsim::Reset();
}

}  // namespace
}  // namespace vandrel::test
