// pullax and pullaxstill on the simulated Model06, started without callbacks
// as a capture filter's pin starts it: the pull state (1 while another pull
// holds a frame, or none is ready), the buffer length rules of processed and
// raw frames with their regions, the time stamps, the wait and what ends it,
// and the still's pause, switch and resume, also after a failed read.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "api/camera/host_seams.h"
#include "api/stream_fixture.h"
#include "sim/win/fake_events.h"

namespace vandrel::test {
namespace {

// Pulls frames and stills straight from a stream started with no callbacks in most tests, so
// return codes, states and counters carry the result. PullFrame repeats pullax while it gives
// S_FALSE, which stands for no frame yet, and hands back any other code, failures included. Hooks
// on the simulated pipeline set frame details, withhold frames or call back into the camera in the
// middle of a pull. Still tests read the recorded stillCalls to see the switch to the still
// resolution and the way back.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

class HostPullTest : public StreamTest {
  protected:
    void SetUp() override {
        StreamTest::SetUp();
        // Puts the fake events in place of the host's, so a test can create, set and inspect the
        // handle passed to pullax.
        InstallHostSeams(HostSeams{&events_, nullptr});
    }
    void TearDown() override {
        // The base class finishes first; only then are the seams put back to their defaults, while
        // events_ still exists.
        StreamTest::TearDown();
        InstallHostSeams(HostSeams{});
    }
    // Started as the pins start it: every callback, context and window null.
    StreamCamera& Started() {
        Build();
        EXPECT_EQ(camera->start(StreamCallbacks{}), S_OK);
        return *camera;
    }
    // Pulls until a frame comes (a pull without a ready frame gives 1).
    HRESULT PullFrame(std::vector<uint8_t>& buffer, uint64_t* stamp = nullptr,
                      uint32_t length = 0) {
        // A nonzero length is what pullax is told, whatever the real size of the buffer; this lets
        // a test claim a short one.
        const uint32_t bytes = length ? length : static_cast<uint32_t>(buffer.size());
        // Also the answer when the wait runs out without a frame.
        HRESULT hr = S_FALSE;
        WaitFor([&] {
            hr = camera->pullax(buffer.data(), bytes, nullptr, stamp);
            return hr != S_FALSE;
        });
        return hr;
    }

    // Declared first because events_ is built with it.
    winsim::FakeJournal journal_;
    winsim::FakeEvents events_{journal_};
};

std::vector<uint8_t> RgbBuffer(uint32_t width, uint32_t height) {
    return std::vector<uint8_t>(RowBytes(width, 24) * height);
}

TEST_F(HostPullTest, FramesComeWithTheirTimeStampsAndTheStateReturnsToRunning) {
    Build();
    std::atomic<uint64_t> next{1000};
    // Stamps rise by 40000 a frame, beginning with 41000. The counter is atomic as the hook runs
    // while the stream does.
    camera->pipeline.fillInfo = [&](FrameRecord& record) { record.info.timestamp = next += 40000; };
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    std::vector<uint8_t> buffer = RgbBuffer(kWidth, kHeight);
    uint64_t first = 0, second = 0;
    ASSERT_EQ(PullFrame(buffer, &first), S_OK);
    ASSERT_EQ(PullFrame(buffer, &second), S_OK);
    EXPECT_GT(first, 1000u);
    EXPECT_GT(second, first) << "each frame its own time";
    // Frames may be passed over between two pulls, so the gap is some multiple of 40000 rather
    // than exactly one step.
    EXPECT_EQ((second - first) % 40000, 0u);
    EXPECT_EQ(camera->PipelineState(), kStateRunning);
    EXPECT_EQ(camera->Counters().imagesPulled.load(), 2u);
    EXPECT_EQ(PullFrame(buffer, nullptr), S_OK) << "the time stamp is optional";
}

TEST_F(HostPullTest, APullWhileAnotherHoldsAFrameGivesOneAtOnce) {
    Build();
    std::vector<uint8_t> inner = RgbBuffer(kWidth, kHeight);
    std::atomic<HRESULT> nested{E_UNEXPECTED};
    // Runs while the outer pull is processing its frame, which is the moment a second pull has to
    // be turned away. The start value of nested doubles as a marker, so the inner pull is made
    // only once.
    camera->pipeline.process = [&](const FrameProcessCall&) {
        if (nested.load() == E_UNEXPECTED)
            nested =
                camera->pullax(inner.data(), static_cast<uint32_t>(inner.size()), nullptr, nullptr);
    };
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    std::vector<uint8_t> buffer = RgbBuffer(kWidth, kHeight);
    ASSERT_EQ(PullFrame(buffer), S_OK);
    EXPECT_EQ(nested.load(), S_FALSE);
}

TEST_F(HostPullTest, NotStartedIsNoFrameAndAGrabErrorFailsEveryPull) {
    Build();
    std::vector<uint8_t> buffer = RgbBuffer(kWidth, kHeight);
    EXPECT_EQ(camera->pullax(buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr, nullptr),
              S_FALSE);
    // Scripted before the start, so the error is already waiting when grabbing begins.
    camera->pipeline.Script({-1});
    ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
    ASSERT_TRUE(WaitFor([&] { return camera->GrabStatus() < 0; }));
    // Asked twice, because the first failing pull must not clear the grab error.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            camera->pullax(buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr, nullptr),
            E_FAIL);
}

TEST_F(HostPullTest, TheBufferMustHoldTheFrameAsDelivered) {
    struct Case {
        const char* what;
        bool raw;
        bool region;  // a 320 x 240 region at (64, 32) inside the frame
        // The smallest length that must be accepted. Raw output takes one byte a pixel: 640 * 480
        // = 307200 for the frame, 320 * 240 = 76800 for the region.
        uint64_t bytes;
    };
    const Case cases[] = {
        {"processed, whole frame", false, false, RowBytes(kWidth, 24) * kHeight},
        {"processed, region", false, true, RowBytes(320, 24) * 240},
        {"raw, whole frame", true, false, uint64_t{kWidth} * kHeight},
        {"raw, region", true, true, uint64_t{320} * 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        camera->SetRawOption(c.raw);
        if (c.region)
            camera->pipeline.fillInfo = [](FrameRecord& record) {
                record.roiPresent = 1;
                // A transfer region of four zero edges stands for the whole frame.
                record.sensorRoiPresent = 1;
                record.sensorRoi = PlRect{};
                // Right and bottom are exclusive: 64 + 320 = 384 and 32 + 240 = 272, both inside
                // 640 x 480.
                record.roi = PlRect{64, 32, 64 + 320, 32 + 240};
            };
        ASSERT_EQ(camera->start(StreamCallbacks{}), S_OK);
        std::vector<uint8_t> buffer(c.bytes);
        // The vector really has the full size; only the stated length is one byte short. E_FAIL
        // differs from S_FALSE, so PullFrame returns at once instead of trying again.
        EXPECT_EQ(PullFrame(buffer, nullptr, static_cast<uint32_t>(c.bytes - 1)), E_FAIL);
        // If the state stayed at pulling, the accepted length below would only ever get S_FALSE.
        EXPECT_EQ(camera->PipelineState(), kStateRunning) << "a refused pull ends the pull";
        EXPECT_EQ(PullFrame(buffer, nullptr, static_cast<uint32_t>(c.bytes)), S_OK);
        camera->Close();
        camera = nullptr;
    }
}

TEST_F(HostPullTest, TheWaitForAFrameEndsWithTheHostsEventOrTheStop) {
    Started();
    // The test counts on no frame arriving through this read, so pullax has to wait. It returns 0
    // while the run flag is set and -1 afterwards.
    camera->pipeline.read = [](uint8_t*, uint32_t, uint32_t, const RunFlag* run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return run->load() ? 0 : -1;
    };
    std::vector<uint8_t> buffer = RgbBuffer(kWidth, kHeight);
    const auto length = static_cast<uint32_t>(buffer.size());
    // Manual-reset and not yet set.
    win::Handle cancel = events_.Create(true, false);
    // E_UNEXPECTED serves as the mark for a pull that has not returned yet.
    std::atomic<HRESULT> result{E_UNEXPECTED};
    std::thread puller([&] { result = camera->pullax(buffer.data(), length, cancel, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), E_UNEXPECTED) << "still waiting";
    events_.Set(cancel);
    puller.join();
    EXPECT_EQ(result.load(), S_FALSE);
    EXPECT_TRUE(events_.IsSet(cancel)) << "a manual-reset event stays set";
    // Left set, the event would end the second wait at once and hide the effect of the stop.
    events_.Reset(cancel);

    result = E_UNEXPECTED;
    std::thread stopped([&] { result = camera->pullax(buffer.data(), length, cancel, nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(result.load(), E_UNEXPECTED);
    // The event stays unset this time, so the stop alone has to release the waiting pull.
    camera->stop();
    stopped.join();
    EXPECT_EQ(result.load(), S_FALSE);
    events_.Close(cancel);
}

TEST_F(HostPullTest, AStillPausesTheGrabSwitchesAndResumes) {
    Started();
    camera->SetStillResolution(1);
    ASSERT_TRUE(GrabbedAtLeast(2));
    const OrvixcamResolution still = info.res[1];
    std::vector<uint8_t> buffer = RgbBuffer(still.width, still.height);
    const auto length = static_cast<uint32_t>(buffer.size());
    // The length is checked against the still's size before anything is switched, so a refusal
    // leaves the video running undisturbed.
    EXPECT_EQ(camera->pullaxstill(buffer.data(), length - 1, nullptr), E_FAIL);
    {
        // The lock ends with this block, before the next pullaxstill can add its calls.
        std::lock_guard<std::mutex> lock(camera->stillMutex);
        EXPECT_TRUE(camera->stillCalls.empty()) << "a short buffer does nothing";
    }
    ASSERT_EQ(camera->pullaxstill(buffer.data(), length, nullptr), S_OK);
    EXPECT_EQ(camera->stillBits.load(), 24);
    {
        std::lock_guard<std::mutex> lock(camera->stillMutex);
        // First the switch to resolution 1 with the still grab on, then the return to the preview
        // resolution with it off.
        ASSERT_EQ(camera->stillCalls.size(), 2u);
        EXPECT_EQ(camera->stillCalls[0].resolution, 1);
        EXPECT_EQ(camera->stillCalls[0].on, 1);
        EXPECT_EQ(camera->stillCalls[1].resolution,
                  static_cast<int32_t>(StreamCamera::kResolution));
        EXPECT_EQ(camera->stillCalls[1].on, 0);
    }
    EXPECT_EQ(camera->GrabState(), kStateRunning);
    std::vector<uint8_t> frame = RgbBuffer(kWidth, kHeight);
    // Taken after the still, so a higher count later proves fresh grabs and not just pulls of
    // frames left over from before.
    const uint32_t ok = camera->Counters().grabOk.load();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(PullFrame(frame), S_OK) << "video frames again";
    EXPECT_GT(camera->Counters().grabOk.load(), ok);
}

TEST_F(HostPullTest, AStillOfThePreviewResolutionNeedsNoSwitchAndRawIsRaw) {
    Started();
    camera->SetStillResolution(StreamCamera::kResolution);
    camera->SetRawOption(true);
    // One byte a pixel is enough for a raw still.
    std::vector<uint8_t> buffer(kWidth * kHeight);
    ASSERT_EQ(camera->pullaxstill(buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr),
              S_OK);
    // A processed still asks for 24 bits, a raw one for 0.
    EXPECT_EQ(camera->stillBits.load(), 0);
    EXPECT_TRUE(camera->stillRawTarget.load());
    std::lock_guard<std::mutex> lock(camera->stillMutex);
    ASSERT_EQ(camera->stillCalls.size(), 1u) << "only the end of the still grab";
    EXPECT_EQ(camera->stillCalls[0].on, 0);
}

TEST_F(HostPullTest, AFailedStillReadStillEndsTheStillGrab) {
    Build();
    // Needs the event callback, unlike the other tests, to see the disconnected event.
    ASSERT_EQ(camera->start(PullCallbacks()), S_OK);
    camera->SetStillResolution(1);
    // Makes the still read fail with the same code that a lost camera gives in the stream.
    camera->stillFailure = -2;
    const OrvixcamResolution still = info.res[1];
    std::vector<uint8_t> buffer = RgbBuffer(still.width, still.height);
    EXPECT_EQ(camera->pullaxstill(buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr),
              E_FAIL);
    {
        std::lock_guard<std::mutex> lock(camera->stillMutex);
        // Both calls are made although the read between them failed; without the second the camera
        // would stay at the still resolution.
        ASSERT_EQ(camera->stillCalls.size(), 2u);
        EXPECT_EQ(camera->stillCalls[1].resolution, static_cast<int32_t>(StreamCamera::kResolution))
            << "back at the preview resolution";
        EXPECT_EQ(camera->stillCalls[1].on, 0);
    }
    EXPECT_EQ(camera->GrabStatus(), -2);
    EXPECT_TRUE(WaitFor([&] { return events.Count(VANDRELCAM_EVENT_DISCONNECTED) == 1; }));
    // Leaves time for a second report of the same error before the count is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(events.Count(VANDRELCAM_EVENT_DISCONNECTED), 1u) << "reported once";
    std::vector<uint8_t> frame = RgbBuffer(kWidth, kHeight);
    EXPECT_EQ(camera->pullax(frame.data(), static_cast<uint32_t>(frame.size()), nullptr, nullptr),
              E_FAIL)
        << "the grab error stays until a restart";
}

}  // namespace
}  // namespace vandrel::test
