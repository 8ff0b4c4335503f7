// The hot-plug watcher on the simulated bus: one notice once a burst of
// relevant plug events has settled for 500 ms, none for other devices.
#include "usb/hot_plug_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/usb/usbsim.h"

namespace vandrel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint16_t kKnownProduct = 0x1001;
// A loaded machine may wake the watcher late; the lower bound is exact.
constexpr milliseconds kLatest{HotPlugWatcher::kSettleMs + HotPlugWatcher::kPumpMs + 500};

struct Notices {
    void Add() {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(Clock::now());
    }
    std::vector<Clock::time_point> Times() {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }
    std::mutex mutex;
    std::vector<Clock::time_point> times;
};

class HotPlugWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { usbsim::Reset(); }
    void TearDown() override {
        watcher.reset();
        usbsim::Reset();
    }
    void Start() {
        watcher = HotPlugWatcher::Start(
            [](uint16_t vendorId, uint16_t productId) {
                return vendorId == 0x0547 && productId == kKnownProduct;
            },
            [this] { notices.Add(); });
        ASSERT_TRUE(watcher);
    }
    static usbsim::Device Plug(uint8_t address, uint16_t productId = kKnownProduct,
                               uint16_t vendorId = 0x0547) {
        usbsim::PlugSpec spec;
        spec.address = address;
        spec.productId = productId;
        spec.vendorId = vendorId;
        return usbsim::Plug(spec);
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }
    // Waits until `count` notices came (or 2 s passed), then a little longer
    // for any that should not come.
    std::vector<Clock::time_point> AfterNotices(size_t count) {
        for (int i = 0; i < 400 && notices.Times().size() < count; ++i) Sleep(5);
        Sleep(300);
        return notices.Times();
    }
    // Longer than a notice can take.
    static void QuietPeriod() { Sleep(HotPlugWatcher::kSettleMs + HotPlugWatcher::kPumpMs + 250); }

    Notices notices;
    std::unique_ptr<HotPlugWatcher> watcher;
};

TEST_F(HotPlugWatcherTest, AKnownCameraGivesOneNoticeHalfASecondLater) {
    Start();
    const Clock::time_point plugged = Clock::now();
    Plug(3);
    const auto times = AfterNotices(1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GE(times[0] - plugged, milliseconds(HotPlugWatcher::kSettleMs));
    EXPECT_LE(times[0] - plugged, kLatest);
}

TEST_F(HotPlugWatcherTest, ABurstGivesOneNoticeAfterItsLastEvent) {
    Start();
    Plug(3);
    Sleep(100);
    usbsim::Device second = Plug(4);
    Sleep(100);
    Plug(5);
    const Clock::time_point last = Clock::now();
    const auto times = AfterNotices(1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GE(times[0] - last, milliseconds(HotPlugWatcher::kSettleMs));
    // A departure is a change as well.
    second.Unplug();
    EXPECT_EQ(AfterNotices(2).size(), 2u);
}

TEST_F(HotPlugWatcherTest, OtherDevicesGiveNoNotice) {
    Start();
    Plug(3, 0x7777);
    Plug(4, kKnownProduct, 0x1234);
    Plug(5, 0);
    QuietPeriod();
    EXPECT_TRUE(notices.Times().empty());
}

TEST_F(HotPlugWatcherTest, DevicesAlreadyThereAreNoChange) {
    Plug(3);
    Start();
    QuietPeriod();
    EXPECT_TRUE(notices.Times().empty());
}

TEST_F(HotPlugWatcherTest, WithoutAContextNothingRuns) {
    usbsim::FailInit(LIBUSB_ERROR_NO_MEM);
    const auto failed = HotPlugWatcher::Start([](uint16_t, uint16_t) { return true; }, [] {});
    usbsim::FailInit(0);
    EXPECT_FALSE(failed);
}

// A stop waits for a notice that runs and ends the thread within one wait.
TEST_F(HotPlugWatcherTest, AStopWaitsForARunningNotice) {
    std::atomic<bool> inside{false}, finished{false};
    watcher = HotPlugWatcher::Start([](uint16_t, uint16_t) { return true; },
                                    [&] {
                                        inside = true;
                                        Sleep(200);
                                        finished = true;
                                    });
    ASSERT_TRUE(watcher);
    Plug(3);
    for (int i = 0; i < 600 && !inside; ++i) Sleep(5);
    ASSERT_TRUE(inside);
    const Clock::time_point stop = Clock::now();
    watcher.reset();
    EXPECT_TRUE(finished);
    EXPECT_LT(Clock::now() - stop, milliseconds(1000));
}

}  // namespace
}  // namespace vandrel
