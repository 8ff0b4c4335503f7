// Software and synchronous trigger on the simulated Model06, which has no
// trigger of its own: the library emulates it with credits.
#include "api/stream_fixture.h"

namespace vandrel::test {
namespace {

TEST(TriggerSyncWait, IsTheExposureInMillisecondsWithTheMarginAndFourSeconds) {
    struct Case {
        uint64_t exposureUs;
        uint32_t percent, addMs;
        uint32_t waitMs;
    };
    // The wait is the exposure in milliseconds times the percentage, plus the added time. For
    // 10000 us that is 10 ms x 1.02 = 10.2, and 4010 after adding 4000 and dropping the fraction.
    // The hour needs 64-bit arithmetic, since 3600000000 x 102 is far beyond 32 bits. A limit of 0
    // means "not set" and is replaced by its default.
    const Case cases[] = {
        {10000, 102, 4000, 4010},             // 10 ms: 4.01 s, not 14.2 s
        {1000000, 102, 4000, 5020},           // 1 s: 5.02 s, not 17 minutes
        {3600000000ull, 102, 4000, 3676000},  // an hour
        {10000, 0, 0, 4010},                  // unset limits: 102 % and 4000 ms
        {0, 102, 4000, 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseImpl::TriggerSyncWaitMs(c.exposureUs, c.percent, c.addMs), c.waitMs)
            << c.exposureUs;
}

class TriggerTest : public StreamTest {
  protected:
    // The mode is set before the start, so that the grab thread finds it with its first frame. A
    // failing ASSERT in here leaves only this helper, not the test that called it.
    void StartInTriggerMode(const StreamCallbacks& callbacks) {
        camera->model.SetTriggerMode(1);
        ASSERT_EQ(camera->start(callbacks), S_OK);
    }
    uint32_t Grabbed() const { return camera->Counters().grabOk.load(); }
};

TEST_F(TriggerTest, TriggerRefusals) {
    Build();
    EXPECT_EQ(camera->Trigger(1), E_UNEXPECTED) << "not started";
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(camera->Trigger(1), E_UNEXPECTED) << "video mode";
}

TEST_F(TriggerTest, ASingleTriggerModelRefusesMoreThanOneEvenWhenIdle) {
    info.flag |= MF_TRIGGER_SINGLE;
    Build();
    // The number is checked before the state: 2 is an invalid argument even on an idle camera,
    // while 1 gets past that check and is refused because nothing streams.
    EXPECT_EQ(camera->Trigger(2), E_INVALIDARG);
    EXPECT_EQ(camera->Trigger(1), E_UNEXPECTED);
}

TEST_F(TriggerTest, CreditsLetExactlyThatManyFramesThrough) {
    Build();
    StartInTriggerMode(PushCallbacks());
    // Frames that must not come can only be given time to come. The same pause after the second
    // frame below would show a third one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Grabbed(), 0u) << "no credit, no frame";
    ASSERT_EQ(camera->Trigger(2), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Grabbed() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Grabbed(), 2u);
    EXPECT_EQ(camera->TriggerCredits(), 0);
    // 0xFFFF means no limit, so frames go on until stop(), which also clears the credits.
    ASSERT_EQ(camera->Trigger(0xFFFF), S_OK);
    EXPECT_TRUE(WaitFor([&] { return Grabbed() >= 10; })) << "without end";
    camera->stop();
    EXPECT_EQ(camera->TriggerCredits(), 0);
}

TEST_F(TriggerTest, AnEmptyReadGivesItsCreditBack) {
    Build();
    StartInTriggerMode(PushCallbacks());
    // Three reads without a frame come before the first real one. If an empty read used up the
    // credit, the single trigger would never yield a frame; if it gave back more than one, the
    // count would pass 1.
    camera->pipeline.Script({0, 0, 0});
    ASSERT_EQ(camera->Trigger(1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Grabbed() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Grabbed(), 1u);
}

TEST_F(TriggerTest, TriggerSyncRefusals) {
    Build();
    // Far too small for a frame, which is enough here because the calls are refused before a frame
    // is written. The null buffer is reported even before the missing start.
    uint8_t buffer[16];
    EXPECT_EQ(camera->TriggerSync(50, nullptr, 24, 0, nullptr), E_POINTER);
    EXPECT_EQ(camera->TriggerSync(50, buffer, 24, 0, nullptr), E_UNEXPECTED) << "not started";
    ASSERT_EQ(camera->start(PushCallbacks()), S_OK);
    EXPECT_EQ(camera->TriggerSync(50, buffer, 24, 0, nullptr), E_UNEXPECTED) << "push mode";
    EXPECT_EQ(camera->TriggerCredits(), 0) << "nothing triggered";
    camera->stop();
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    EXPECT_EQ(camera->TriggerSync(50, buffer, 24, 0, nullptr), E_UNEXPECTED) << "video mode";
}

TEST_F(TriggerTest, TriggerSyncWithoutAFrameTimesOut) {
    Build();
    StartInTriggerMode(PullCallbacks());
    // A scripted 0 takes at least 5 ms, so eleven of them already outlast the 50 ms wait, and the
    // trigger finds no frame in time.
    camera->pipeline.Script({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    uint8_t buffer[16];
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(camera->TriggerSync(50, buffer, 24, 0, nullptr), RPC_E_TIMEOUT);
    // One millisecond below the timeout, as room for rounding in the wait.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(49));
}

}  // namespace
}  // namespace vandrel::test

namespace vandrel::test {
namespace {

TEST_F(TriggerTest, TriggerSyncReturnsTheTriggeredFrame) {
    Build();
    StartInTriggerMode(PullCallbacks());
    // Four bytes per pixel, more than the three that 24 bits need.
    std::vector<uint8_t> buffer(640 * 480 * 4);
    OrvixcamFrameInfoV3 frameInfo{};
    EXPECT_EQ(camera->TriggerSync(3000, buffer.data(), 24, 0, &frameInfo), S_OK);
    EXPECT_EQ(frameInfo.width, 640u);
    EXPECT_EQ(frameInfo.height, 480u);
    EXPECT_EQ(Grabbed(), 1u) << "one frame released";
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_IMAGE), 0u) << "the wait takes the frame, no event";
}

}  // namespace
}  // namespace vandrel::test
