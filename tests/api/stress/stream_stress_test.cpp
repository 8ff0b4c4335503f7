// Thread stress of the stream, delivery and worker threads on a simulated
// Model06 through the C interface, with the real model table and pipeline:
// storms of starts, stops and restarts, region restarts while another
// thread pulls, the camera unplugged while it streams, and cameras plugged
// and unplugged while the bus is enumerated. The tests look at outcomes
// (codes, events, frames, threads ended), never at how long anything took;
// they also run in the ThreadSanitizer tree (ctest -R Stress).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/models/model_catalog.h"
#include "api/models/model_table.h"
#include "isp/frame_pitch.h"
#include "models/model_fixture.h"
#include "vandrelcam.h"

namespace vandrel::test {
namespace {

using modelids::Model;

// Counts of each event code the library posted (any thread).
struct EventCounts {
    static void Callback(unsigned code, void* context) {
        auto* e = static_cast<EventCounts*>(context);
        if (code == VANDRELCAM_EVENT_IMAGE) e->images.fetch_add(1);
        if (code == VANDRELCAM_EVENT_DISCONNECTED) e->disconnected.fetch_add(1);
        if (code == VANDRELCAM_EVENT_ERROR) e->errors.fetch_add(1);
    }
    std::atomic<uint32_t> images{0}, disconnected{0}, errors{0};
};

// Waits (generously: the sanitizer trees run slowly on a loaded machine)
// until `done` holds.
template <class Done>
bool WaitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class StreamStress : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        if (Models().Count() == 0) RegisterModelRows(Models());
        InstallModelCatalog(nullptr);
    }
    void TearDown() override {
        if (h) Vandrelcam_Close(h);
        ModelTest::TearDown();
    }

    // Opens the simulated Model06 at 640 x 480.
    void Open() {
        const usbsim::PlugSpec spec = PlugModel(Model::kModel06, false);
        cam.SetJournalling(false);
        h = Vandrelcam_Open(IdOf(spec).c_str());
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(Vandrelcam_put_eSize(h, 2), S_OK);
    }
    HRESULT StartPull() {
        return Vandrelcam_StartPullModeWithCallback(h, &EventCounts::Callback, &events);
    }
    // Waits for the next image event and pulls its frame.
    HRESULT PullNext(std::vector<uint8_t>& buffer, OrvixcamFrameInfoV2& info) {
        const uint32_t seen = events.images.load();
        if (!WaitUntil([&] { return events.images.load() > seen; })) return E_FAIL;
        return Vandrelcam_PullImageV2(h, buffer.data(), 24, &info);
    }

    HVandrelcam h = nullptr;
    EventCounts events;
    std::vector<uint8_t> frame = std::vector<uint8_t>(BytePitch(640, 3) * 480);
};

// A thousand cycles in four programs of 250, so that ctest runs them side by
// side: a start is mostly the sensor's own register pauses.
class StreamStressCycles : public StreamStress, public ::testing::WithParamInterface<int> {};

TEST_P(StreamStressCycles, StartStopAndRestart) {
    Open();
    OrvixcamFrameInfoV2 info{};
    bool region = false;
    for (int cycle = 0; cycle < 250; ++cycle) {
        ASSERT_EQ(StartPull(), S_OK) << "cycle " << cycle;
        // Every third cycle restarts the running stream with the other
        // region (a region kept across the stop), every 25th waits for a
        // frame of the size in force and pulls it.
        if (cycle % 3 == 1) {
            region = !region;
            ASSERT_EQ(Vandrelcam_put_Roi(h, 0, 0, region ? 320 : 0, region ? 240 : 0), S_OK)
                << "cycle " << cycle;
        }
        if (cycle % 25 == 0) {
            ASSERT_EQ(PullNext(frame, info), S_OK) << "cycle " << cycle;
            EXPECT_EQ(info.width, region ? 320u : 640u) << "cycle " << cycle;
            EXPECT_EQ(info.height, region ? 240u : 480u) << "cycle " << cycle;
        }
        ASSERT_EQ(Vandrelcam_Stop(h), S_OK) << "cycle " << cycle;
    }
    EXPECT_EQ(events.errors.load(), 0u);
    // The camera still streams after the storm.
    ASSERT_EQ(Vandrelcam_put_Roi(h, 0, 0, 0, 0), region ? S_OK : S_FALSE);
    ASSERT_EQ(StartPull(), S_OK);
    ASSERT_EQ(PullNext(frame, info), S_OK);
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Quarter, StreamStressCycles, ::testing::Range(0, 4));

TEST_F(StreamStress, RegionRestartsWhileAnotherThreadPulls) {
    Open();
    ASSERT_EQ(StartPull(), S_OK);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> pulled{0}, wrongSize{0};
    std::thread puller([&] {
        std::vector<uint8_t> buffer(frame.size());
        OrvixcamFrameInfoV2 info{};
        while (!done.load()) {
            if (Vandrelcam_PullImageV2(h, buffer.data(), 24, &info) != S_OK) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            const bool full = info.width == 640 && info.height == 480;
            const bool region = info.width == 320 && info.height == 240;
            if (!full && !region) wrongSize.fetch_add(1);
            pulled.fetch_add(1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        const bool region = i % 2 == 0;
        const unsigned x = region ? 64 : 0, y = region ? 32 : 0;
        EXPECT_EQ(Vandrelcam_put_Roi(h, x, y, region ? 320 : 0, region ? 240 : 0), S_OK);
        const uint32_t before = pulled.load();
        if (i % 20 == 0) {
            EXPECT_TRUE(WaitUntil([&] { return pulled.load() > before; }));
        }
    }
    done = true;
    puller.join();
    EXPECT_GT(pulled.load(), 0u);
    EXPECT_EQ(wrongSize.load(), 0u) << "a frame of neither size was pulled";
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
}

TEST_F(StreamStress, UnplugWhileStreamingPostsDisconnectedThenStopsAndClosesCleanly) {
    for (int round = 0; round < 20; ++round) {
        Open();
        ASSERT_EQ(StartPull(), S_OK);
        OrvixcamFrameInfoV2 info{};
        ASSERT_EQ(PullNext(frame, info), S_OK) << "round " << round;
        // Another thread pulls while the camera leaves the bus.
        std::atomic<bool> done{false};
        std::thread puller([&] {
            std::vector<uint8_t> buffer(frame.size());
            OrvixcamFrameInfoV2 i{};
            while (!done.load()) Vandrelcam_PullImageV2(h, buffer.data(), 24, &i);
        });
        cam.Unplug();
        EXPECT_TRUE(WaitUntil([&] { return events.disconnected.load() == 1; }))
            << "round " << round;
        done = true;
        puller.join();
        EXPECT_EQ(Vandrelcam_Stop(h), S_OK) << "round " << round;
        Vandrelcam_Close(h);
        h = nullptr;
        EXPECT_EQ(events.disconnected.exchange(0), 1u) << "one event per unplug";
        usbsim::Reset();
    }
}

// Counts the hot-plug watcher's notices.
void CountNotice(void* context) {
    static_cast<std::atomic<uint32_t>*>(context)->fetch_add(1);
}

TEST_F(StreamStress, HotPlugWhileTheBusIsEnumerated) {
    std::atomic<uint32_t> notices{0};
    Vandrelcam_HotPlug(&CountNotice, &notices);
    const uint16_t productId = modelids::Identity(Model::kModel06).usb2[0];
    std::atomic<bool> done{false};
    std::atomic<uint32_t> tooMany{0}, listed{0};
    std::vector<std::thread> enumerators;
    for (int t = 0; t < 2; ++t)
        enumerators.emplace_back([&] {
            OrvixcamDeviceV2 list[VANDRELCAM_MAX];
            while (!done.load()) {
                const unsigned n = Vandrelcam_EnumV2(list);
                if (n > 4) tooMany.fetch_add(1);
                listed.fetch_add(n);
                for (unsigned i = 0; i < n; ++i)
                    if (list[i].id[0] == '\0' || !list[i].model) tooMany.fetch_add(1);
            }
        });
    for (int round = 0; round < 100; ++round) {
        std::vector<usbsim::Device> plugged;
        for (uint8_t k = 0; k < 4; ++k) {
            usbsim::PlugSpec spec;
            spec.bus = 2;
            spec.address = static_cast<uint8_t>(40 + k);
            spec.productId = productId;
            spec.profile = std::make_shared<usbsim::DirectCmosProfile>(Model::kModel06);
            plugged.push_back(usbsim::Plug(spec));
        }
        for (usbsim::Device& d : plugged) d.Unplug();
    }
    done = true;
    for (std::thread& t : enumerators) t.join();
    EXPECT_EQ(tooMany.load(), 0u)
        << "an enumeration listed more than was plugged, or a torn record";
    OrvixcamDeviceV2 list[VANDRELCAM_MAX];
    EXPECT_EQ(Vandrelcam_EnumV2(list), 0u) << "every camera left";

    // The watcher still tells of a camera that arrives after the storm.
    const uint32_t before = notices.load();
    usbsim::PlugSpec spec;
    spec.bus = 2;
    spec.address = 50;
    spec.productId = productId;
    spec.profile = std::make_shared<usbsim::DirectCmosProfile>(Model::kModel06);
    usbsim::Device last = usbsim::Plug(spec);
    EXPECT_TRUE(WaitUntil([&] { return notices.load() > before; }));
    EXPECT_EQ(Vandrelcam_EnumV2(list), 1u);
    Vandrelcam_HotPlug(nullptr, nullptr);
    last.Unplug();
}

}  // namespace
}  // namespace vandrel::test
