// Frame delivery on the simulated cameras with pass-through processing: the
// grab -> pipeline -> pull road at full speed (Model01 full frames of
// 4096 x 3286, Model09 1280 x 960, Model06 640 x 480), the delay from a
// processed frame to its event 4, the copy-out of a 1280 x 960 RGB24 frame,
// and a 100 frames/s stream pulled on every event 4 (frames lost counted
// from the camera's sequence numbers).
// Targets: >= 60 frames/s of Model01 full frames, >= 200 frames/s at
// 1280 x 960; PullImage <= 2 ms; event 4 <= 1 ms after the frame is queued;
// no frame lost at 100 frames/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <vector>

#include "api/delivery/delivery_fixture.h"  // tests/api
#include "api/delivery_stream_fixture.h"    // tests/api
#include "paced_profile.h"

namespace vandrel::test {
namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The host: waits for each event 4 and pulls right away.
struct PullingHost {
    std::mutex mutex;
    std::condition_variable cond;
    uint32_t images = 0;
    Clock::time_point lastEvent;
    static void Callback(unsigned code, void* context) {
        auto* host = static_cast<PullingHost*>(context);
        if (code != VANDRELCAM_EVENT_IMAGE) return;
        const auto now = Clock::now();
        std::lock_guard<std::mutex> lock(host->mutex);
        host->lastEvent = now;
        ++host->images;
        host->cond.notify_one();
    }
};

// The pipeline object notes when each frame is processed, so the delay to
// its event can be measured.
template <class Camera>
struct StreamRun {
    explicit StreamRun(Camera& camera) : camera(camera) {}
    Camera& camera;
};

template <class Driver, modelids::Model kModel>
void RunPullStream(benchmark::State& state, uint32_t resolution, uint32_t intervalUs,
                   uint32_t seconds) {
    usbsim::Reset();
    const ModelEntry& row = FamilyARow(kModel);
    OrvixcamModelInfo info = row.info;
    usbsim::PlugSpec spec;
    spec.bus = 1;
    spec.address = 40;
    spec.productId = modelids::Identity(kModel).usb2[0];
    spec.profile = std::make_shared<PacedProfile>(kModel, intervalUs);
    usbsim::Device device = usbsim::Plug(spec);
    device.SetJournalling(false);
    char id[64];
    std::snprintf(id, sizeof id, "zx-%u-%u-%u-%u", spec.bus, spec.address, spec.vendorId,
                  spec.productId);
    auto* camera = new SimDeliveryCamera<Driver, kModel>(
        id, &info, std::make_unique<Implcfg>(info.name, ""), resolution);
    const OrvixcamResolution res = info.res[resolution];
    // Pass-through processing: grey 8 output, so processing and pull are row copies.
    camera->pipeline.rgb = kGrey8;
    std::vector<uint8_t> image(RowBytes(res.width, 8) * res.height);

    std::vector<double> eventDelays;
    Clock::time_point processedAt;
    std::mutex delayMutex;
    camera->pipeline.onProcessed = [&] {
        std::lock_guard<std::mutex> lock(delayMutex);
        processedAt = Clock::now();
    };
    PullingHost host;
    StreamCallbacks cb;
    cb.event = &PullingHost::Callback;
    cb.eventContext = &host;

    uint32_t pulled = 0, lost = 0, lastSeq = 0, grabbed = 0;
    double seconds_run = 0;
    for (auto _ : state) {
        if (camera->start(cb) < 0) {
            state.SkipWithError("start failed");
            break;
        }
        const auto begin = Clock::now();
        uint32_t seen = 0;
        while (Clock::now() - begin < std::chrono::seconds(seconds)) {
            std::unique_lock<std::mutex> lock(host.mutex);
            if (!host.cond.wait_for(lock, std::chrono::seconds(2),
                                    [&] { return host.images > seen; }))
                break;
            seen = host.images;
            const auto eventAt = host.lastEvent;
            lock.unlock();
            {
                std::lock_guard<std::mutex> delayLock(delayMutex);
                eventDelays.push_back(Micros(eventAt - processedAt));
            }
            OrvixcamFrameInfoV3 frame{};
            while (camera->PullImageV3(image.data(), 0, 8, 0, &frame) == S_OK) {
                if (lastSeq && frame.seq > lastSeq + 1) lost += frame.seq - lastSeq - 1;
                lastSeq = frame.seq;
                ++pulled;
            }
        }
        seconds_run = std::chrono::duration<double>(Clock::now() - begin).count();
        grabbed = camera->Counters().grabOk.load();
        camera->stop();
    }
    camera->Close();
    usbsim::Reset();

    std::sort(eventDelays.begin(), eventDelays.end());
    state.counters["frames_per_s"] = pulled / std::max(seconds_run, 1e-9);
    state.counters["frames"] = pulled;
    state.counters["grabbed_per_s"] = grabbed / std::max(seconds_run, 1e-9);
    state.counters["lost"] = lost;
    if (!eventDelays.empty()) {
        state.counters["event4_median_us"] = eventDelays[eventDelays.size() / 2];
        state.counters["event4_p99_us"] = eventDelays[eventDelays.size() * 99 / 100];
    }
}

void BM_PullRoad_Model01Full(benchmark::State& state) {
    RunPullStream<CModel01, modelids::kModel01>(state, 0, 0, 3);
}
void BM_PullRoad_Model09_1280x960(benchmark::State& state) {
    RunPullStream<CModel09, modelids::kModel09>(state, 0, 0, 3);
}
void BM_PullRoad_Model06_640x480(benchmark::State& state) {
    RunPullStream<CModel06, modelids::kModel06>(state, 2, 0, 3);
}
void BM_PullRoad_Model09_100fps(benchmark::State& state) {
    RunPullStream<CModel09, modelids::kModel09>(state, 0, 10000, 5);
}
BENCHMARK(BM_PullRoad_Model01Full)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PullRoad_Model09_1280x960)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PullRoad_Model06_640x480)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PullRoad_Model09_100fps)->Iterations(1)->Unit(benchmark::kMillisecond);

// The copy-out alone: one queued 1280 x 960 RGB24 frame pulled into a
// buffer of the default pitch (one block copy).
void BM_PullImage_Rgb24_1280x960(benchmark::State& state) {
    OrvixcamModelInfo model = DeliveryModel();
    DeliveryCamera camera(&model);
    std::vector<uint8_t> image(RowBytes(1280, 24) * 960);
    for (auto _ : state) {
        state.PauseTiming();
        camera.QueueFrame(1280, 960, 0x40);
        state.ResumeTiming();
        benchmark::DoNotOptimize(camera.PullImage(image.data(), 24, 0, nullptr));
        benchmark::ClobberMemory();
        state.PauseTiming();
        camera.Queues().FreeAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(image.size()));
}
BENCHMARK(BM_PullImage_Rgb24_1280x960)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vandrel::test
