// The stream of a network camera: no grab thread (its engine fills the ring
// through the hooks the open gave it), so nothing can be parked, and a full
// still at another resolution produces nothing.
#include "api/camera_fixture.h"
#include "settings/implcfg.h"

namespace vandrel::test {
namespace {

// The shift starts from a 64-bit one because bit 45 does not exist in a 32-bit int.
constexpr uint64_t kNetworkKind = uint64_t{1} << 45;

class StreamingNetworkCamera : public BaseImpl {
  public:
    // The base class is built before device and pipeline, so their addresses are handed over in
    // the body, when both members exist. The second argument of SetDevice stays null here, where
    // StreamCamera passes its driver for both.
    explicit StreamingNetworkCamera(const OrvixcamModelInfo* model)
        : BaseImpl(1920 * 1080 * 2, model, std::make_unique<Implcfg>("NetCam", "")), device(model) {
        pipeline.device = &device;
        SetDevice(&device, nullptr);
        SetPipeline(&pipeline);
    }
    HRESULT StartCamera(int32_t) override {
        ++starts;
        return S_OK;
    }
    void StopCamera() override { ++stops; }
    // Atomic because the test reads it while the stream threads are still running.
    void StillCapture(int32_t, uint8_t, uint8_t) override { ++stillSwitches; }
    void StillFrame(StillFrameResult& result, void*, void*, uint8_t, const RunFlag*,
                    uint32_t) override {
        result.status = 0;
    }

    FakeNetDevice device;
    FakePipeline pipeline;
    int starts = 0, stops = 0;
    std::atomic<int> stillSwitches{0};
};

OrvixcamModelInfo NetworkModel() {
    OrvixcamModelInfo model{};
    model.name = "NetCam";
    model.flag = MF_SENSOR0 | MF_RAW8_DEFAULT | kNetworkKind;
    model.preview = 2;
    model.still = 2;
    model.res[0] = {1920, 1080};
    model.res[1] = {960, 540};
    return model;
}

void CountEvent(unsigned, void* context) {
    // Increments the counter behind the pointer, not the pointer; the context must therefore be a
    // std::atomic<int>, as an event may arrive on the callback thread.
    ++*static_cast<std::atomic<int>*>(context);
}

TEST(NetworkStream, HasNoGrabThreadAndItsEngineFillsTheRing) {
    const OrvixcamModelInfo model = NetworkModel();
    auto* camera = new StreamingNetworkCamera(&model);
    int closes = 0;
    // The counter lives in the test, so reading it after Close() touches no memory of the camera.
    camera->device.closes = &closes;
    std::atomic<int> events{0};
    StreamCallbacks callbacks;
    callbacks.event = &CountEvent;
    callbacks.eventContext = &events;
    ASSERT_EQ(camera->start(callbacks), S_OK);
    EXPECT_EQ(camera->starts, 1);
    EXPECT_FALSE(camera->StreamThreadRuns(StreamThread::kGrab));
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kPipeline));
    EXPECT_TRUE(camera->StreamThreadRuns(StreamThread::kCallback))
        << "network cameras call back on their own thread";
    EXPECT_FALSE(camera->interrupt_grab(true)) << "nothing to park";

    // The test plays the engine: source lends a ring buffer, sink hands it back as a good frame,
    // and the total rises from 0 to 1.
    ASSERT_TRUE(camera->pipeline.hooks.source);
    FrameRecord* record = camera->pipeline.hooks.source();
    ASSERT_NE(record, nullptr);
    camera->pipeline.hooks.sink(record, true);
    uint32_t total = 0;
    camera->get_FrameRate(nullptr, nullptr, &total);
    EXPECT_EQ(total, 1u) << "the engine's frame was queued";

    EXPECT_EQ(camera->Pause(1), S_OK);
    EXPECT_EQ(camera->Pause(0), S_OK);
    ASSERT_EQ(camera->Snap(1, 1, nullptr, 0), S_OK);
    // S_OK only says that Snap took the request. A switch that must not happen cannot be waited
    // for, so the stream gets 100 ms in which a wrong one would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(camera->stillSwitches.load(), 0) << "no full still without a grab thread";

    EXPECT_EQ(camera->stop(), S_OK);
    EXPECT_EQ(camera->stops, 1);
    EXPECT_FALSE(camera->AnyStreamThreadRuns());
    camera->Close();
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace vandrel::test
