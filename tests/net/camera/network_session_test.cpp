// A network camera's session through the C interface: a second handle and a
// camera another host holds are busy, the time-out mode option, session ids,
// the name's length, and a camera that falls off the network while streaming.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "net/gimpl.h"
#include "tests/net/camera/network_camera_fixture.h"

namespace nettest {
namespace {

// The camera stores 0 or 1 here, while the option takes 1 or 2: option 1 writes 0 and option 2
// writes 1.
constexpr uint32_t kTimeoutModePara = 60;

// Counts the events a stream reports. The counters are atomic because the callback may run on
// another thread than the test that polls them.
struct EventLog {
    std::atomic<uint32_t> disconnected{0};
    std::atomic<uint32_t> images{0};
    // Static so that it fits a plain function pointer; the log comes back through `context`. The
    // log must therefore outlive the stream it was passed to.
    static void Callback(unsigned code, void* context) {
        auto* log = static_cast<EventLog*>(context);
        if (code == VANDRELCAM_EVENT_DISCONNECTED) log->disconnected.fetch_add(1);
        if (code == VANDRELCAM_EVENT_IMAGE) log->images.fetch_add(1);
    }
};

// Tells only whether a frame arrived in time and does not look at its pixels. The buffer fits a
// full 640 x 480 frame at 8 bits, so the raw option has to be set beforehand.
bool PullOne(HVandrelcam h) {
    std::vector<uint8_t> frame(640 * 480);
    OrvixcamFrameInfoV3 info{};
    return Vandrelcam_WaitImageV3(h, 3000, frame.data(), 0, 8, 0, &info) == S_OK;
}

// Opens the same camera twice and checks from both sides that the second handle disturbs nothing:
// the session id stays, frames go on and only one close request is seen.
TEST_F(NetworkCameraTest, ASecondHandleIsBusyAndTheFirstKeepsStreaming) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(Vandrelcam_put_Option(first, VANDRELCAM_OPTION_RAW, 1), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(first, nullptr, nullptr), S_OK);
    ASSERT_TRUE(PullOne(first));
    // Kept to prove later that the second open did not replace the session.
    const uint8_t sid = camera->SessionSid();

    HVandrelcam second = Open();
    ASSERT_NE(second, nullptr) << "the handle exists; its device answers busy";
    uint8_t mac[6] = {};
    // On success the call returns the number of bytes read, 6 for a MAC, so an error code arrives
    // through the same return value.
    EXPECT_EQ(DllGigeRead(second, 'M', sizeof mac, mac), VANDRELCAM_E_BUSY);
    EXPECT_EQ(Vandrelcam_StartPullModeWithCallback(second, nullptr, nullptr), VANDRELCAM_E_BUSY);
    Vandrelcam_Close(second);

    EXPECT_EQ(camera->SessionSid(), sid);
    // Pulled after the second handle was closed, so this covers the effect of its close as well as
    // of its open.
    EXPECT_TRUE(PullOne(first)) << "the first connection still streams";
    EXPECT_EQ(Vandrelcam_Stop(first), S_OK);
    Vandrelcam_Close(first);
    EXPECT_EQ(Count('C'), 1u) << "only the first handle closes the session";
}

TEST_F(NetworkCameraTest, ACameraAnotherHostHoldsIsBusy) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    netsim::CommandFaults faults;
    faults.busy = true;
    // Set after the discovery, so the camera is found normally and refuses only the open that
    // follows.
    camera->SetCommandFaults(faults);
    HVandrelcam h = Open();
    // The refusal does not show as a null handle. It surfaces in the first calls that need the
    // device, so a host has to check those too.
    ASSERT_NE(h, nullptr);
    uint8_t mac[6] = {};
    EXPECT_EQ(DllGigeRead(h, 'M', sizeof mac, mac), VANDRELCAM_E_BUSY);
    EXPECT_EQ(Vandrelcam_StartPullModeWithCallback(h, nullptr, nullptr), VANDRELCAM_E_BUSY);
    Vandrelcam_Close(h);

    // The failed open left no session behind: once the camera is free a new
    // handle opens it.
    camera->SetCommandFaults(netsim::CommandFaults{});
    h = Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DllGigeRead(h, 'M', sizeof mac, mac), 6);
    // Session ids run from 1 to 255, so a value other than 0 means the camera has taken a session.
    EXPECT_NE(camera->SessionSid(), 0);
    Vandrelcam_Close(h);
}

TEST_F(NetworkCameraTest, TheTimeoutModeOption) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    // At open the mode follows the debugger; no debugger traces the tests.
    ASSERT_TRUE(WaitUntil([&] { return !Journal(kTimeoutModePara).empty(); }, 2000));
    // The first journal entry is the write made at open, because later writes are appended. The
    // expected value is worked out from the process itself, so the check also holds under a
    // debugger.
    EXPECT_EQ(Journal(kTimeoutModePara).front().value, vandrel::ProcessIsTraced() ? 1u : 0u);
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_GIGETIMEOUT, 3), E_INVALIDARG);
    // Option 2 is tried before option 1 on purpose. Untraced, the camera already holds 0 from the
    // open, and a wait for 0 would succeed at once without proving that anything was sent.
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_GIGETIMEOUT, 2), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return camera->Param(kTimeoutModePara) == 1; }, 2000));
    EXPECT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_GIGETIMEOUT, 1), S_OK);
    EXPECT_TRUE(WaitUntil([&] { return camera->Param(kTimeoutModePara) == 0; }, 2000));
    Vandrelcam_Close(h);
}

// Needs only a running engine, so no handle is opened. Other takers of an id would break the
// strict succession checked here.
TEST_F(NetworkCameraTest, SessionIdsRunFromOneTo255) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    uint8_t last = engine->engine->NextSessionId();
    // 600 steps pass the end of the 255 ids at least twice. The successor of 255 is 1, since 0 is
    // skipped.
    for (int i = 0; i < 600; ++i) {
        const uint8_t sid = engine->engine->NextSessionId();
        ASSERT_NE(sid, 0);
        EXPECT_EQ(sid, last == 255 ? 1 : last + 1);
        last = sid;
    }
}

TEST_F(NetworkCameraTest, TheNameIsBoundToWhatTheCameraKeeps) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    const std::string longest(127, 'n');
    // 127 characters are the most that is accepted, so this one of 128 is the shortest that is
    // refused. The 1300 characters below must be refused too and not sent in pieces.
    EXPECT_EQ(Vandrelcam_set_Name(h, (longest + "x").c_str()), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_set_Name(h, std::string(1300, 'y').c_str()), E_INVALIDARG);
    EXPECT_TRUE(Journal(2).empty()) << "nothing is sent for a name too long";
    EXPECT_EQ(Vandrelcam_set_Name(h, longest.c_str()), S_OK);
    // Read without polling: the call returns only once the camera has the name.
    EXPECT_EQ(camera->Name(), longest);
    Vandrelcam_Close(h);
}

TEST_F(NetworkCameraTest, ACameraThatFallsSilentIsReportedDisconnected) {
    Discover();
    if (HasFatalFailure() || IsSkipped()) return;
    HVandrelcam h = Open();
    ASSERT_NE(h, nullptr);
    EventLog log;
    ASSERT_EQ(Vandrelcam_put_Option(h, VANDRELCAM_OPTION_RAW, 1), S_OK);
    ASSERT_EQ(Vandrelcam_StartPullModeWithCallback(h, &EventLog::Callback, &log), S_OK);
    // One image first proves that the stream ran, so the later event reports a loss and not a
    // stream that never started.
    ASSERT_TRUE(WaitUntil([&] { return log.images.load() > 0; }, 3000));
    // The simulator goes quiet in the middle of the stream. The host has to notice by itself
    // within the 4 seconds allowed below.
    camera->Stop();
    EXPECT_TRUE(WaitUntil([&] { return log.disconnected.load() > 0; }, 4000));
    // Stopping must still succeed when the camera no longer answers.
    EXPECT_EQ(Vandrelcam_Stop(h), S_OK);
    Vandrelcam_Close(h);
}

}  // namespace
}  // namespace nettest
