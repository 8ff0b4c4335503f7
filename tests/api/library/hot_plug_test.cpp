// Vandrelcam_HotPlug over the library's model table: the host is told of
// cameras of a known model only, once per burst; a second callback is
// ignored, a stop lets a new one in, and a call from inside the host's own
// callback neither stops the watcher nor waits for itself.
#include "api/library/hot_plug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "api/library/library_init.h"
#include "api/models/model_table.h"
#include "sim/usb/usbsim.h"
#include "usb/model_ids.h"
#include "vandrelcam.h"

namespace vandrel {
namespace {

using std::chrono::milliseconds;

struct Calls {
    static void Count(void* context) { ++static_cast<Calls*>(context)->count; }
    std::atomic<int> count{0};
};

class HotPlugService : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        if (Models().Count() == 0) RegisterModelRows(Models());
    }
    void TearDown() override {
        Vandrelcam_HotPlug(nullptr, nullptr);
        EXPECT_FALSE(HotPlugRunning());
        usbsim::Reset();
    }
    static void PlugModel09(uint8_t address) {
        usbsim::PlugSpec spec;
        spec.address = address;
        spec.productId = modelids::Identity(modelids::kModel09).usb2[0];
        usbsim::Plug(spec);
    }
    static void PlugUnknown(uint8_t address) {
        usbsim::PlugSpec spec;
        spec.address = address;
        spec.productId = 0x7FFF;
        usbsim::Plug(spec);
    }
    // Longer than the watcher takes to tell of a change.
    static void Settle() { std::this_thread::sleep_for(milliseconds(1000)); }
};

TEST_F(HotPlugService, AKnownModelIsToldOnceAndAnUnknownOneNever) {
    Calls calls;
    Vandrelcam_HotPlug(&Calls::Count, &calls);
    ASSERT_TRUE(HotPlugRunning());
    PlugUnknown(3);
    Settle();
    EXPECT_EQ(calls.count, 0);
    PlugModel09(4);
    Settle();
    EXPECT_EQ(calls.count, 1);
}

TEST_F(HotPlugService, ASecondCallbackIsIgnoredUntilAStop) {
    Calls first, second;
    Vandrelcam_HotPlug(&Calls::Count, &first);
    Vandrelcam_HotPlug(&Calls::Count, &second);
    PlugModel09(3);
    Settle();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);
    Vandrelcam_HotPlug(nullptr, nullptr);
    EXPECT_FALSE(HotPlugRunning());
    Vandrelcam_HotPlug(&Calls::Count, &second);
    PlugModel09(4);
    Settle();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
}

// A host that stops the watcher from its callback would make the watcher's
// thread wait for itself: the call is refused and the watcher goes on.
struct StopFromInside {
    static void Callback(void* context) {
        auto* self = static_cast<StopFromInside*>(context);
        Vandrelcam_HotPlug(nullptr, nullptr);
        ++self->count;
    }
    std::atomic<int> count{0};
};

TEST_F(HotPlugService, AStopFromTheHostsOwnCallbackIsRefused) {
    StopFromInside host;
    Vandrelcam_HotPlug(&StopFromInside::Callback, &host);
    PlugModel09(3);
    Settle();
    EXPECT_EQ(host.count, 1);
    EXPECT_TRUE(HotPlugRunning());
    PlugModel09(4);
    Settle();
    EXPECT_EQ(host.count, 2);
}

TEST_F(HotPlugService, TheUnloadStopStopsTheWatcher) {
    Calls calls;
    Vandrelcam_HotPlug(&Calls::Count, &calls);
    HotPlugStop();
    EXPECT_FALSE(HotPlugRunning());
    PlugModel09(3);
    Settle();
    EXPECT_EQ(calls.count, 0);
}

// The Windows unload: at FreeLibrary the watcher's thread is told to end and
// seen to end within the bound, never joined; at process exit it is left.
TEST_F(HotPlugService, TheBoundedUnloadStopEndsTheWatcherWithoutAJoin) {
    Calls calls;
    Vandrelcam_HotPlug(&Calls::Count, &calls);
    EXPECT_TRUE(HotPlugStopWithin(10000));
    EXPECT_FALSE(HotPlugRunning());
    EXPECT_TRUE(HotPlugStopWithin(0)) << "nothing left to stop";
    PlugModel09(3);
    Settle();
    EXPECT_EQ(calls.count, 0);
}

TEST_F(HotPlugService, AnUnloadAtProcessExitLeavesTheWatcher) {
    Calls calls;
    Vandrelcam_HotPlug(&Calls::Count, &calls);
    LibraryUnload(UnloadThreads::kLeave);
    EXPECT_TRUE(HotPlugRunning());
    PlugModel09(3);
    Settle();
    EXPECT_EQ(calls.count, 1) << "the watcher still tells the host";
}

}  // namespace
}  // namespace vandrel
