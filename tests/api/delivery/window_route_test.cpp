// The window-message route of the events on the simulated Model06: a start
// that names a window posts every public event code to it; an event callback
// given beside the window wins; private codes never reach the window; a new
// start chooses the route again. And the export that starts it.
#include <gtest/gtest.h>

#include "api/camera/host_seams.h"
#include "api/stream_fixture.h"
#include "sim/win/fake_window_messages.h"

namespace vandrel::test {
namespace {

constexpr uint32_t kMessage = 0x8064;

// Puts a recording fake in place of the host's window messages, so a test can count what the
// camera bound and posted without a real window.
class WindowRouteTest : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        InstallHostSeams(HostSeams{nullptr, &messages_});
    }
    void TearDown() override {
        // The fake stays installed while the stream fixture shuts down, and the seams are cleared
        // before messages_ is destroyed, so they never keep a pointer to a dead object.
        StreamTest::TearDown();
        InstallHostSeams(HostSeams{});
    }
    // No event callback is set, because one given beside the window would take the events instead.
    StreamCallbacks ToWindow() {
        StreamCallbacks cb;
        cb.window = window_;
        cb.message = kMessage;
        return cb;
    }
    // Counts only posts that match in full: the right window and message, the event code in wParam
    // and zero in lParam. A post with anything else in lParam would not be counted.
    size_t PostedCode(uint32_t code) {
        size_t n = 0;
        for (const winsim::PostedMessage& m : messages_.Posted())
            n += m.window == window_ && m.message == kMessage && m.wParam == code && m.lParam == 0;
        return n;
    }

    winsim::FakeWindowMessages messages_;
    // An arbitrary value that the tests only compare; no window stands behind it.
    void* const window_ = reinterpret_cast<void*>(0x40404);
};

TEST_F(WindowRouteTest, EventsOfAPullModeStartGoToTheWindow) {
    Build();
    ASSERT_EQ(camera->start(ToWindow()), S_OK);
    EXPECT_EQ(messages_.Binds(), 1u) << "bound at the start";
    EXPECT_TRUE(camera->PullMode()) << "window-message delivery is pull mode";
    // Posts come while the stream runs, so the test polls for them. Two image events show that the
    // route keeps working after the first frame, and the pull below shows that the frames are
    // queued for the host.
    ASSERT_TRUE(WaitFor([&] { return PostedCode(VANDRELCAM_EVENT_IMAGE) >= 2; }));
    std::vector<uint8_t> image(RowBytes(640, 24) * 480);
    EXPECT_EQ(camera->PullImage(image.data(), 24, 0, nullptr), S_OK);
}

TEST_F(WindowRouteTest, AnEventCallbackBesideTheWindowWins) {
    Build();
    StreamCallbacks cb = PullCallbacks();
    cb.window = window_;
    cb.message = kMessage;
    ASSERT_EQ(camera->start(cb), S_OK);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) >= 2; }));
    // Not even one early event may slip through to the window, so the whole record must be empty,
    // not just the image codes.
    EXPECT_TRUE(messages_.Posted().empty());
    EXPECT_EQ(camera->TargetWindow(), nullptr);
}

TEST_F(WindowRouteTest, PrivateCodesAreNeverPosted) {
    Build();
    ASSERT_EQ(camera->start(ToWindow()), S_OK);
    // Stopping first keeps image events of a running stream out of the count taken next, so the
    // totals below depend only on the direct calls.
    camera->stop();
    const size_t before = messages_.Posted().size();
    camera->PostToWindow(0xFFFFFF);
    EXPECT_EQ(PostedCode(0xFFFFFF), 1u) << "the largest public code";
    // The first of these is just one above the largest public code, which pins the limit exactly.
    for (uint32_t code : {0x1000000u, 0x80000081u}) camera->PostToWindow(code);
    EXPECT_FALSE(camera->CameraLost());
    // The lost mark comes from EvtCallback; handing the other private codes to PostToWindow has
    // left it unset. Of all the calls since the count was taken, only 0xFFFFFF adds a post.
    camera->EvtCallback(0x8007001Fu);
    camera->PostToWindow(0x8007001Fu);
    EXPECT_TRUE(camera->CameraLost()) << "0x8007001F marks the camera lost";
    EXPECT_EQ(messages_.Posted().size(), before + 1);
}

TEST_F(WindowRouteTest, ANewStartChoosesTheRouteAgain) {
    Build();
    ASSERT_EQ(camera->start(ToWindow()), S_OK);
    camera->stop();
    messages_.FailBind(true);  // whatever was queued stays; nothing more comes
    const size_t posted = messages_.Posted().size();
    // The second start names no window, so the one from the first start must be forgotten. Events
    // reach the callback, the target window is null and the record does not grow.
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    ASSERT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_IMAGE) >= 1; }));
    EXPECT_EQ(camera->TargetWindow(), nullptr);
    EXPECT_EQ(messages_.Posted().size(), posted);
}

TEST_F(WindowRouteTest, WithoutABindingNothingIsPostedAndTheStreamRuns) {
    // The failure is set before the start, so no binding ever succeeds. The start still returns
    // S_OK and frames are still grabbed: a lost message route does not stop the stream.
    messages_.FailBind(true);
    Build();
    ASSERT_EQ(camera->start(ToWindow()), S_OK);
    ASSERT_TRUE(GrabbedAtLeast(3));
    EXPECT_TRUE(messages_.Posted().empty());
}

TEST_F(WindowRouteTest, TheExportNeedsAHandleAWindowAndAMessage) {
    Build();
    const HVandrelcam h = HandleOf(camera);
    EXPECT_EQ(Vandrelcam_StartPullModeWithWndMsg(nullptr, window_, kMessage), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPullModeWithWndMsg(h, nullptr, kMessage), E_INVALIDARG);
    EXPECT_EQ(Vandrelcam_StartPullModeWithWndMsg(h, window_, 0), E_INVALIDARG);
    // Each refusal must come before anything is started, so the valid call that follows begins
    // from an idle camera.
    EXPECT_FALSE(camera->Started());
    ASSERT_EQ(Vandrelcam_StartPullModeWithWndMsg(h, window_, kMessage), S_OK);
    EXPECT_EQ(camera->TargetWindow(), window_);
    ASSERT_TRUE(WaitFor([&] { return PostedCode(VANDRELCAM_EVENT_IMAGE) >= 1; }));
}

}  // namespace
}  // namespace vandrel::test
