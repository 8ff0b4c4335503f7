/*
 * Gives each test an empty simulated bus and, once Build is called, one plugged camera with an
 * object that has not been started. A test starts it with either the push or the pull callbacks,
 * whose contexts are the two logs held here, and then polls the camera's counters or threads.
 * SetUp saves the global private flags and TearDown puts them back, so a test may change them.
 * Build has to come before GrabbedAtLeast and NoThreadRuns, which use the camera pointer without a
 * check.
 */
#pragma once
// Test ground of the stream machinery: the simulated Model06 camera object
// (stream_camera.h), plugged fresh for each test, with event and frame logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/private_flags.h"
#include "sim/usb/profiles/direct_cmos_profile.h"
#include "sim/usb/usbsim.h"
#include "stream_camera.h"

namespace vandrel::test {

class StreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usbsim::Reset();
        savedFlags_ = PrivateFlags();
        StreamCamera::Live() = 0;
        row_ = &StreamModelRow();
        // A copy of the table row's info, so a test can alter it before Build without changing the
        // row.
        info = row_->info;
    }
    void TearDown() override {
        // Close comes before the simulator reset and the live count check. A test that closes the
        // camera itself must set the pointer to null, or it is closed a second time here.
        if (camera) camera->Close();
        camera = nullptr;
        g_privateFlags = savedFlags_;
        usbsim::Reset();
        EXPECT_EQ(StreamCamera::Live(), 0) << "a camera object was not closed";
    }

    // Plugs the simulated Model06 and builds its camera object (not started).
    StreamCamera& Build(const char* params = "") {
        usbsim::PlugSpec spec;
        spec.bus = 1;
        spec.address = 20;
        spec.productId = modelids::Identity(modelids::kModel06).usb2[0];
        profile = std::make_shared<usbsim::DirectCmosProfile>(modelids::kModel06);
        spec.profile = profile;
        cam = usbsim::Plug(spec);
        cam.SetJournalling(false);
        char id[64];
        std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                      spec.productId);
        // The pointer is simply overwritten, so a second Build in one test needs the first camera
        // closed beforehand.
        camera = new StreamCamera(id, &info, params);
        return *camera;
    }

    StreamCallbacks PushCallbacks() {
        StreamCallbacks cb;
        cb.v2 = &FrameLog::Callback;
        cb.dataContext = &frames;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        return cb;
    }
    // Leaves the frame callback unset, so only events are logged and the test has to fetch frames
    // itself.
    StreamCallbacks PullCallbacks() {
        StreamCallbacks cb;
        cb.event = &EventLog::Callback;
        cb.eventContext = &events;
        return cb;
    }

    // Waits up to `ms` for `done`.
    static bool WaitFor(const std::function<bool()>& done, uint32_t ms = 3000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            // The condition is tested before the clock, so one that already holds succeeds even
            // with a wait of 0 ms.
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool GrabbedAtLeast(uint32_t n, uint32_t ms = 3000) {
        return WaitFor([&] { return camera->Counters().grabOk.load() >= n; }, ms);
    }
    // A snapshot that does not wait; wrap it in WaitFor when threads may still be ending.
    bool NoThreadRuns() const {
        for (StreamThread t : {StreamThread::kGrab, StreamThread::kPipeline,
                               StreamThread::kCallback, StreamThread::kEvent})
            if (camera->StreamThreadRuns(t)) return false;
        return true;
    }

    OrvixcamModelInfo info{};
    usbsim::Device cam;
    std::shared_ptr<usbsim::DirectCmosProfile> profile;
    StreamCamera* camera = nullptr;
    EventLog events;
    FrameLog frames;

  private:
    const ModelEntry* row_ = nullptr;
    uint32_t savedFlags_ = 0;
};

}  // namespace vandrel::test
