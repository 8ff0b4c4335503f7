// The shipped network-camera library on the camera library's network
// engine: a simulated network camera behind a veth pair (the camera's side
// in a second namespace, documentation addresses that exist only there) is
// listed, streams BGR frames, takes parameters and is unplugged.
#include <gtest/gtest.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/net/net_namespaces.h"
#include "tests/net/private_network.h"
#include "vandrelnam.h"

namespace {

template <typename Predicate>
bool WaitUntil(Predicate done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct Events {
    std::mutex mutex;
    std::vector<std::pair<unsigned, unsigned>> seen;
    static void Callback(unsigned event, unsigned param, void* context, OrvixnamEventExtra*) {
        auto* self = static_cast<Events*>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen.emplace_back(event, param);
    }
    int Count(unsigned event, unsigned param) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& e : seen) n += e.first == event && e.second == param;
        return n;
    }
};

size_t PaddedRow(int width) {
    return (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
}

class NetworkCameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        ASSERT_TRUE(cameraSide_->ok());
        ASSERT_TRUE(nettest::CreateVethPair("veth0", "veth1", cameraSide_->tid()));
        ASSERT_TRUE(nettest::AddAddress("veth0", "192.0.2.1", 24));
        ASSERT_TRUE(nettest::SetLinkUp("veth0"));
        bool ready = false;
        cameraSide_->Run([&] {
            ready = nettest::AddAddress("veth1", "192.0.2.2", 24) && nettest::SetLinkUp("veth1");
            netsim::SimConfig config;
            config.ip = "192.0.2.2";
            config.desc = netsim::MinimalDescription();
            config.desc.key = "VNAMCAM";
            // Monochrome: the frames reach the program as grey, byte for byte.
            config.desc.flags |= 0x10;
            config.desc.bayer = 4;
            Describe(config.desc);
            id_ = "~" + config.desc.key;
            config.framesPerSecond = 30;
            camera_ = std::make_unique<netsim::SimCamera>(config);
            ready = ready && camera_->Start();
        });
        ASSERT_TRUE(ready);
        Vandrelnam_Init(&Events::Callback, &events_);
    }
    // What a test's camera adds to the description. A camera that describes
    // itself otherwise takes a key of its own: the engine keeps what it
    // learnt of a key while the process lives.
    virtual void Describe(vandrel::GDesc&) {}

    void TearDown() override {
        Vandrelnam_Fini();
        camera_.reset();
        cameraSide_.reset();
        WaitUntil([] { return if_nametoindex("veth0") == 0; }, 3000);
    }

    // The camera's handle, opened and streaming with automatic exposure off;
    // null when it is not found, opened or streaming within the time.
    HOrvixnam OpenStreaming() {
        OrvixnamDevice device{};
        HOrvixnam h = nullptr;
        if (!Find(device) ||
            !WaitUntil([&] { return (h = Vandrelnam_Open(&device)) != nullptr; }, 3000))
            return nullptr;
        if (Vandrelnam_put_Para(h, 11, 0) != 0 ||
            Vandrelnam_StartPullModeWithCallback(h, nullptr) != 0 ||
            !WaitUntil([&] { return events_.Count(VANDRELNAM_EVENT_IMAGE, 0) >= 3; }, 5000)) {
            Vandrelnam_Close(h);
            return nullptr;
        }
        return h;
    }

    // The record of the simulated camera once the engine found it.
    bool Find(OrvixnamDevice& found) {
        return WaitUntil(
            [&] {
                OrvixnamDevice records[VANDRELNAM_MAX];
                const int n = Vandrelnam_Enum(records, VANDRELNAM_MAX);
                for (int i = 0; i < n; ++i)
                    if (id_ == records[i].id) {
                        found = records[i];
                        return true;
                    }
                return false;
            },
            8000);
    }

    Events events_;
    std::unique_ptr<nettest::NamespaceThread> cameraSide_ =
        std::make_unique<nettest::NamespaceThread>();
    std::unique_ptr<netsim::SimCamera> camera_;
    std::string id_;
};

TEST_F(NetworkCameraTest, ListedStreamedAndSetThroughTheCameraLibrary) {
    OrvixnamDevice device{};
    ASSERT_TRUE(Find(device));
    EXPECT_TRUE(WaitUntil([&] { return events_.Count(VANDRELNAM_EVENT_LIST, 0) >= 1; }, 3000))
        << "the list watcher raises 1 for the new camera";
    EXPECT_EQ(device.para[1].absent, 0u);
    EXPECT_NE(device.para[12].absent, 0u) << "no automatic white balance in the camera library";
    OrvixnamResolution res{};
    EXPECT_GE(Vandrelnam_get_Resolution(&device, &res), 1);
    EXPECT_EQ(res.width[0], 640);

    HOrvixnam h = Vandrelnam_Open(&device);
    ASSERT_NE(h, nullptr);
    int32_t w = 0, hh = 0;
    ASSERT_EQ(Vandrelnam_get_Size(h, &w, &hh), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hh, 480);
    ASSERT_EQ(Vandrelnam_StartPullModeWithCallback(h, nullptr), 0);
    ASSERT_TRUE(WaitUntil([&] { return events_.Count(VANDRELNAM_EVENT_IMAGE, 0) >= 2; }, 5000));
    std::vector<uint8_t> frame(PaddedRow(w) * hh);
    ASSERT_EQ(Vandrelnam_PullImage(h, frame.data(), 24, &w, &hh), 0);
    // The simulator's pattern of some frame n, each grey byte three times;
    // rows bottom-up, as the camera library hands its 24-bit frames over.
    size_t best = 0;
    for (uint32_t n = 0; n < 256; ++n) {  // the pattern repeats every 256 frames
        size_t same = 0;
        for (int y = 0; y < hh; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &frame[PaddedRow(w) * y + 3 * x];
                const uint8_t want = netsim::PatternByte(n, size_t(hh - 1 - y) * w + x);
                same += p[0] == want && p[1] == want && p[2] == want;
            }
        best = std::max(best, same);
    }
    EXPECT_EQ(best, size_t(w) * hh) << "first bytes " << int(frame[0]) << " " << int(frame[3])
                                    << " " << int(frame[PaddedRow(w)]);

    // A value put reaches the camera and reads back.
    ASSERT_EQ(Vandrelnam_put_Para(h, 11, 0), 0);
    ASSERT_EQ(Vandrelnam_put_Para(h, 1, 5000), 0);
    int32_t t = 0;
    ASSERT_EQ(Vandrelnam_get_Para(h, 1, &t), 0);
    EXPECT_EQ(t, 5000);
    EXPECT_TRUE(WaitUntil([&] { return camera_->Param(11) == 5000; }, 2000))
        << "the camera's exposure time is " << camera_->Param(11);
    EXPECT_LT(Vandrelnam_put_Para(h, 12, 1), 0) << "no counterpart";

    Vandrelnam_Close(h);
}

// The cable pulled while the camera streams: the camera and its side of the
// link go (with the camera's namespace the veth pair goes too). The stream
// fails with the error event, the handle still closes, and the camera then
// leaves the list with a list event.
TEST_F(NetworkCameraTest, AnUnpluggedCameraFailsItsStreamAndLeavesTheList) {
    HOrvixnam h = OpenStreaming();
    ASSERT_NE(h, nullptr);
    const int lists = events_.Count(VANDRELNAM_EVENT_LIST, 0);
    camera_.reset();
    cameraSide_.reset();
    ASSERT_TRUE(WaitUntil([] { return if_nametoindex("veth0") == 0; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return events_.Count(VANDRELNAM_EVENT_ERROR, 0) >= 1; }, 20000))
        << "no error event for the lost stream";
    Vandrelnam_Close(h);
    EXPECT_TRUE(WaitUntil(
        [&] {
            OrvixnamDevice records[VANDRELNAM_MAX];
            const int n = Vandrelnam_Enum(records, VANDRELNAM_MAX);
            return std::none_of(records, records + std::max(n, 0),
                                [&](const OrvixnamDevice& d) { return id_ == d.id; });
        },
        20000))
        << "still listed";
    EXPECT_TRUE(WaitUntil([&] { return events_.Count(VANDRELNAM_EVENT_LIST, 0) > lists; }, 10000));
}

// A camera that tells the exposure time and gain of every frame in its
// trailer, as the camera library's automatic exposure needs to know when a
// new setting has reached the frames.
class ReportingCameraTest : public NetworkCameraTest {
  protected:
    void Describe(vandrel::GDesc& d) override {
        d.key = "VNAMAE";
        d.extrabytes = 16;
        d.frameinfo = {{2, 8}, {3, 12}};  // exposure time, gain
    }
};

TEST_F(ReportingCameraTest, TheCamerasOwnExposureChangeRaisesParameterEvents) {
    HOrvixnam h = OpenStreaming();
    ASSERT_NE(h, nullptr);
    int32_t before = 0;
    ASSERT_EQ(Vandrelnam_get_Para(h, 1, &before), 0);
    const uint32_t cameraBefore = camera_->Param(11);
    ASSERT_EQ(cameraBefore, uint32_t(before));
    // The stream's start raised its own events ahead of its first frames.
    const int timeEvents = events_.Count(VANDRELNAM_EVENT_PARA, 1);
    const int gainEvents = events_.Count(VANDRELNAM_EVENT_PARA, 2);

    // Far darker than the pattern: the automatic exposure shortens the time
    // by itself; the program puts no exposure.
    ASSERT_EQ(Vandrelnam_put_Para(h, 3, 30), 0);
    ASSERT_EQ(Vandrelnam_put_Para(h, 11, 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return camera_->Param(11) < cameraBefore; }, 5000))
        << "the camera's exposure time stayed " << camera_->Param(11);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return events_.Count(VANDRELNAM_EVENT_PARA, 1) > timeEvents &&
                   events_.Count(VANDRELNAM_EVENT_PARA, 2) > gainEvents;
        },
        5000));
    ASSERT_EQ(Vandrelnam_put_Para(h, 11, 0), 0);
    int32_t after = 0;
    ASSERT_EQ(Vandrelnam_get_Para(h, 1, &after), 0);
    EXPECT_LT(after, before);
    EXPECT_TRUE(WaitUntil([&] { return camera_->Param(11) == uint32_t(after); }, 2000))
        << "read " << after << ", the camera has " << camera_->Param(11);
    Vandrelnam_Close(h);
}

}  // namespace
