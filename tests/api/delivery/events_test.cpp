// Event posting, the callback thread, the event thread's records and the
// one-shot result hooks.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "delivery_fixture.h"

namespace vandrel::test {
namespace {

// Follows events from where they arise to the host's callback, which the log records with code and
// thread. Events are posted directly with EvtCallback, read as records from a scripted pipe by the
// event thread, passed to Handle, or raised by the result hooks of one-shot measurements. Tests
// with a thread wait until the expected count is logged and stop the thread before they compare
// the log. The one-shot tests mark the camera started by hand instead of running a stream.
class Events : public ::testing::Test {
  protected:
    Events() : model(DeliveryModel()), camera(std::make_unique<DeliveryCamera>(&model)) {
        camera->SetEventCallback(&HostEventLog::Callback, &log);
    }
    OrvixcamModelInfo model;
    std::unique_ptr<DeliveryCamera> camera;
    HostEventLog log;
};

TEST_F(Events, WithoutTheCallbackThreadEventsReachTheHostOnThePostingThread) {
    camera->EvtCallback(VANDRELCAM_EVENT_IMAGE);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.codes[0], 4u);
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    EXPECT_EQ(camera->Counters().imageEvents.load(), 1u);
}

TEST_F(Events, PrivateCodesStayInsideAndTheGeneralFailureMarksTheCameraLost) {
    // Neither this code nor the next reaches the host; they differ in that only 0x8007001F marks
    // the camera as lost.
    camera->EvtCallback(0x01000000u);
    EXPECT_FALSE(camera->CameraLost());
    camera->EvtCallback(0x8007001Fu);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(camera->CameraLost());
}

TEST_F(Events, TheCallbackThreadDeliversInPostingOrderOnItsOwnThread) {
    camera->SetCallbackThreadOption(true);
    camera->StartCallbackThread();
    std::thread poster([&] {
        // The image code 4 is posted as 5, so the host should see 1, 2, 3, 5, 5, 6 and so on up to
        // 50.
        for (uint32_t code = 1; code <= 50; ++code) camera->EvtCallback(code == 4 ? 5 : code);
    });
    poster.join();
    // Polls for about two seconds at the least before giving up, and leaves as soon as all 50 have
    // arrived.
    for (int i = 0; i < 2000 && log.Count() < 50; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopped before the log is read, so the callback thread no longer adds to it during the
    // comparison.
    camera->StopCallbackThread();
    ASSERT_EQ(log.codes.size(), 50u);
    for (uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(log.codes[i], i + 1 == 4 ? 5u : i + 1);
        EXPECT_NE(log.threads[i], std::this_thread::get_id());
        EXPECT_EQ(log.threads[i], log.threads[0]);
    }
    // Once the thread is gone, events go straight to the host again.
    camera->EvtCallback(VANDRELCAM_EVENT_IMAGE);
    EXPECT_EQ(log.threads.back(), std::this_thread::get_id());
}

// ---- Event thread ----

class ScriptedPipeDevice : public FakeNetDevice {
  public:
    using FakeNetDevice::FakeNetDevice;
    // Hands out the queued records in order and returns the number of bytes copied. With nothing
    // queued it polls every millisecond until a record comes or the run flag is cleared; without a
    // flag it goes on waiting.
    HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) override {
        lastPipe = pipe;
        for (;;) {
            {
                // The lock covers only the look at the queue and is released before the sleep, so
                // that Push and Drained can get in between.
                std::lock_guard<std::mutex> lock(mutex);
                if (!records.empty()) {
                    std::vector<uint8_t> record = std::move(records.front());
                    records.pop_front();
                    // The empty record has already been removed, so one entry causes exactly one
                    // failed read.
                    if (record.empty()) return failure;
                    // A record longer than the caller's buffer is cut to its length.
                    const uint32_t n = std::min<uint32_t>(length, record.size());
                    std::memcpy(buffer, record.data(), n);
                    return static_cast<HRESULT>(n);
                }
            }
            // Checked only when the queue is empty: records still queued are handed out even after
            // the flag was cleared.
            if (running && !running->load()) return E_UNEXPECTED;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    HRESULT FeedPipe(uint16_t value) override {
        feeds.push_back(value);
        return S_OK;
    }
    uint16_t QueryFocusPos() override { return focus.load(); }
    void Push(std::vector<uint8_t> record) {
        std::lock_guard<std::mutex> lock(mutex);
        records.push_back(std::move(record));
    }
    bool Drained() {
        std::lock_guard<std::mutex> lock(mutex);
        return records.empty();
    }

    std::mutex mutex;
    std::deque<std::vector<uint8_t>> records;  // an empty record fails with `failure`
    HRESULT failure = E_FAIL;
    std::vector<uint16_t> feeds;
    std::atomic<uint16_t> focus{0};
    uint8_t lastPipe = 0;
};

TEST_F(Events, HardwareRecordsBecomeTheirEventCodes) {
    model.flag |= MF_EVENT_HARDWARE;
    ScriptedPipeDevice device(&model);
    camera->SetDeviceForTest(&device);
    camera->SetEventHardware(true);
    // Seven records and one failed read follow, but only five events are expected, so two of the
    // records must raise none.
    device.Push({1, 0x10, 0, 0, 0});
    device.Push({0xFF});
    device.Push({2, 0x20, 0, 0, 0});
    device.Push({});  // a failed read is retried
    device.Push({3});
    device.Push({4});
    device.Push({0xEE});
    device.Push({0x77});
    camera->StartEventThread();
    for (int i = 0; i < 2000 && log.Count() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    camera->StopEventThread();
    // Compares order as well as content, so an event that is missing, doubled or out of place
    // fails here.
    EXPECT_EQ(log.codes, (std::vector<uint32_t>{0x4000, 0x4001, 0x4002, 0x4004, 0x4003}));
    EXPECT_EQ(device.lastPipe, 2);
    EXPECT_EQ(device.feeds, (std::vector<uint16_t>{2}));
}

TEST_F(Events, AnInvalidArgumentFromThePipeEndsTheEventThread) {
    model.flag |= MF_EVENT_HARDWARE;
    ScriptedPipeDevice device(&model);
    // The default E_FAIL is retried; this code has to end the thread instead.
    device.failure = E_INVALIDARG;
    camera->SetDeviceForTest(&device);
    device.Push({});
    // Must never be read: it is still queued at the end, which is what Drained returning false
    // shows.
    device.Push({1, 0, 0, 0, 0});
    camera->StartEventThread();
    // No event is due that could be waited for, so a fixed time is given in which a wrong one
    // could appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    camera->StopEventThread();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(device.Drained());
}

TEST_F(Events, AFocusChangeGivesExactlyOneFocusEvent) {
    model.flag |= MF_FOCUSMOTOR;
    ScriptedPipeDevice device(&model);
    camera->SetDeviceForTest(&device);
    // The starting position, so the first record finds nothing changed.
    device.focus = 0;
    const uint8_t record[] = {1, 0, 0, 0, 0};
    camera->Handle(record, 5);
    EXPECT_EQ(log.Count(), 0u) << "an unchanged position gives none";
    device.focus = 120;
    camera->Handle(record, 5);
    // The position is still 120, so this second record must not add another 0x84.
    camera->Handle(record, 5);
    EXPECT_EQ(log.codes, (std::vector<uint32_t>{0x84}));
}

// Keeps the lens records handed to the controller.
class LensRecords : public LensPort {
  public:
    // Keeps a reference to the test's vector, because the object itself is moved into the camera;
    // the vector must outlive its use.
    explicit LensRecords(std::vector<std::vector<uint8_t>>& records) : records_(records) {}
    void SetMode(uint32_t) override {}
    void GetState(OrvixcamAFState&) const override {}
    void SetAperture(uint8_t) override {}
    void SetFocusPosition(int32_t) override {}
    void SetFocusWindow(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void SetAutomaticWindow() override {}
    void GetInfo(OrvixcamLensInfo&) const override {}
    void PutLensRecord(const uint8_t* record, size_t length) override {
        records_.emplace_back(record, record + length);
    }
    void PutFocusMeasure(uint32_t, uint32_t, double) override {}

  private:
    std::vector<std::vector<uint8_t>>& records_;
};

TEST_F(Events, ALensRecordReachesTheControllerWithTheFiveBytesRead) {
    std::vector<std::vector<uint8_t>> records;
    camera->SetLens(std::make_unique<LensRecords>(records));
    // The sixth byte lies beyond the length of 5 passed below and would show up in the stored
    // record if it were copied.
    const uint8_t record[6] = {3, 1, 2, 3, 4, 0x55};
    EXPECT_TRUE(camera->Handle(record, 5));
    // Handle still returns true for four bytes, so only the unchanged record count shows that they
    // were dropped.
    EXPECT_TRUE(camera->Handle(record, 4)) << "a cut record is dropped";
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (std::vector<uint8_t>{3, 1, 2, 3, 4})) << "no byte beyond the read";
    EXPECT_EQ(log.Count(), 0u) << "a lens record is no trigger event";
}

// ---- One-shot balance ----

struct ResultLog {
    // An entry from the temperature or black balance callback includes the number of events logged
    // by then, which makes the order of event and callback visible in the text.
    std::vector<std::string> order;
    // Must be set before TempTint or BlackBalance can run, as both read the count through it.
    HostEventLog* events = nullptr;
    static void TempTint(int temperature, int tint, void* context) {
        auto* log = static_cast<ResultLog*>(context);
        log->order.push_back("tt " + std::to_string(temperature) + "/" + std::to_string(tint) +
                             " after " + std::to_string(log->events->Count()) + " events");
    }
    static void BlackBalance(const unsigned short offsets[3], void* context) {
        auto* log = static_cast<ResultLog*>(context);
        log->order.push_back("bb " + std::to_string(offsets[0]) + " after " +
                             std::to_string(log->events->Count()) + " events");
    }
    static void Gains(const int gains[3], void* context) {
        static_cast<ResultLog*>(context)->order.push_back("gain " + std::to_string(gains[1]));
    }
};

TEST_F(Events, OneShotsAreRefusedWhileIdleOrInTheOtherBalanceMode) {
    ResultLog results{{}, &log};
    EXPECT_EQ(camera->AwbOnce(&ResultLog::TempTint, &results), E_UNEXPECTED);
    EXPECT_EQ(camera->AbbOnce(&ResultLog::BlackBalance, &results), E_UNEXPECTED);
    camera->SetStarted(true);
    // Temperature/tint mode: the gain form is refused and stores nothing.
    EXPECT_EQ(camera->AwbInit(&ResultLog::Gains, &results), E_NOTIMPL);
    const int32_t gains[3] = {1, 2, 3};
    // A result arriving now would reach the refused callback if it had been kept.
    camera->OnWBGain(gains);
    EXPECT_TRUE(results.order.empty());
    EXPECT_EQ(camera->delivery.requests, 0);
    // Being started is not enough: with this false, even the form that fits the mode is refused.
    camera->delivery.live = false;
    EXPECT_EQ(camera->AwbOnce(&ResultLog::TempTint, &results), E_UNEXPECTED);
    camera->SetStarted(false);
}

TEST_F(Events, ARefusedOneShotKeepsTheCallbackOfTheOneInProgress) {
    OrvixcamModelInfo rgbModel = DeliveryModel();
    // This option turns the modes round: AwbInit is accepted here and AwbOnce refused, the reverse
    // of the fixture's camera.
    DeliveryCamera rgb(&rgbModel, "wb=rgb");
    ResultLog first{{}, &log}, second{{}, &log};
    rgb.SetEventCallback(&HostEventLog::Callback, &log);
    rgb.SetStarted(true);
    ASSERT_EQ(rgb.AwbInit(&ResultLog::Gains, &first), S_OK);
    EXPECT_EQ(rgb.delivery.requested, Measurement::kWhiteBalanceGain);
    EXPECT_EQ(rgb.AwbOnce(&ResultLog::TempTint, &second), E_NOTIMPL);
    const int32_t gains[3] = {300, 256, 280};
    // The gains have to go to the first caller, with its own context: "gain 256" is the middle
    // value of 300, 256, 280.
    rgb.OnWBGain(gains);
    EXPECT_EQ(first.order, (std::vector<std::string>{"gain 256"}));
    EXPECT_TRUE(second.order.empty());
    rgb.SetStarted(false);
}

TEST_F(Events, MonochromeModelsHaveNoWhiteBalanceOneShot) {
    OrvixcamModelInfo mono = DeliveryModel(kCameraFlags | MF_MONO);
    // In this mode AwbInit works on a colour model, so its refusal here comes from the monochrome
    // flag. Black balance stays available, even with a null callback.
    DeliveryCamera camera2(&mono, "wb=rgb");
    camera2.SetStarted(true);
    EXPECT_EQ(camera2.AwbInit(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(camera2.AwbOnce(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(camera2.AbbOnce(nullptr, nullptr), S_OK);
    camera2.SetStarted(false);
}

TEST_F(Events, ResultHooksPostTheirEventBeforeCallingTheHost) {
    ResultLog results{{}, &log};
    camera->SetStarted(true);
    ASSERT_EQ(camera->AwbOnce(&ResultLog::TempTint, &results), S_OK);
    EXPECT_EQ(camera->delivery.hookKind, Measurement::kTempTint);
    EXPECT_EQ(camera->delivery.hookTarget, static_cast<ImplCallback*>(camera.get()));
    ASSERT_EQ(camera->AbbOnce(&ResultLog::BlackBalance, &results), S_OK);
    EXPECT_EQ(camera->delivery.requests, 2);

    // Results are fed in through the target that the camera registered, the way a finished
    // measurement would report them.
    camera->delivery.hookTarget->OnTempTint(6503, 1000);
    const uint16_t offsets[3] = {7, 8, 9};
    camera->delivery.hookTarget->OnBlackBalance(offsets);
    camera->OnFfcDone();
    camera->OnDfcDone();
    camera->OnFpncDone();
    camera->OnExposure();
    camera->OnChrome();
    // The count is already 1 when the first callback runs and 2 at the second, so the event was
    // posted before the host was called.
    EXPECT_EQ(results.order,
              (std::vector<std::string>{"tt 6503/1000 after 1 events", "bb 7 after 2 events"}));
    // One code for each of the seven hooks, in the order they were called above.
    EXPECT_EQ(log.codes, (std::vector<uint32_t>{2, 8, 9, 10, 15, 1, 3}));
    camera->SetStarted(false);
}

}  // namespace
}  // namespace vandrel::test
