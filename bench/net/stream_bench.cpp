// The stream engine's receive path on loopback.
//
// Packet rate: 1920x1080 frames (RAW8 in 1473 packets of 1408 bytes, RAW16
// in 519 of 8000) queued in the socket, then read as fast as the receiving
// thread can, counted in packets per second of its processor time; ours is
// the engine's receive thread with its reassembly, the reference the same
// socket set-up reading one datagram per call into one buffer and doing
// nothing else; beside it, the engine's own batched reads into a frame's
// worth of slot-sized buffers, with no reassembly (what the reassembly alone
// costs). The target is 90 % of the reference's rate. The packets are sent
// in runs for the kernel to cut, except to an engine reading a packet ring,
// which would see each run uncut: to it each goes as a datagram of its own.
//
// Paced at 1 Gbit/s: socket drops (the namespace's receive-buffer errors),
// frames complete, processor time per packet beside the raw reader, and heap
// allocations on the receive path after the engine was made (target: none).
//
// 1 % random loss: the simulated camera loses 1 % of first transmissions of
// a 1920x1080 RAW8 stream; frames complete at wait percent 1 (target 99.9 %).
//
// The engine runs each twice: reading a packet ring (its way where the
// process may open one) and reading the UDP socket.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "bench/app/alloc_counter.h"
#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/gnet.h"
#include "net/net_protocol.h"
#include "sim/net/sim_camera.h"
#include "tests/net/engine_fixture.h"

namespace vandrel::bench {
namespace {

constexpr double kWindowSeconds = 2.0;
constexpr double kWarmUpSeconds = 0.3;
constexpr uint64_t kGigabit = 1000000000;

const StreamShape& ShapeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kRaw8 : kRaw16;
}
ReceivePath PathOf(const benchmark::State& state) {
    return state.range(1) == 0 ? ReceivePath::kRingWhenAllowed : ReceivePath::kSocket;
}
// The name of the way the engine read, for the rows.
std::string WayOf(const GEng& engine) {
    return engine.readsRing() ? " (ring)" : " (socket)";
}

std::map<std::string, double> g_values;
void Keep(const std::string& key, double value) {
    g_values[key] = value;
}
double Kept(const std::string& key) {
    const auto it = g_values.find(key);
    return it == g_values.end() ? 0 : it->second;
}

// Packets a counter gained over the window, per second.
template <typename Count>
double RateOver(Count count) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
    const uint64_t c0 = count();
    const double t0 = Now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    return (count() - c0) / (Now() - t0);
}

// The receive path's own rate: a few frames are queued in the socket while
// the receiving thread is held, then the time from its release until it has
// read them all. No sender runs meanwhile (on loopback the sender carries
// the kernel's delivery, and would be the slower side).
// As many as the 16 MiB receive buffer holds of each shape.
uint32_t QueuedFrames(const StreamShape& shape) {
    return shape.payload < 4000 ? 6 : 5;
}
constexpr int kCycles = 31;

// The rate of the fastest cycles (the upper quarter), where nothing else on
// a shared machine got in the way.
double Undisturbed(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() * 3 / 4];
}

template <typename Count>
bool SpinUntil(Count count, uint64_t target) {
    const double deadline = Now() + 2;
    while (count() < target)
        if (Now() > deadline) return false;
    return true;
}

// One cycle: queue frames while held, release, and take the receiving
// thread's processor time for draining them (time it spent preempted by
// other work on a shared machine does not count). Packets per processor
// second; 0 when the socket dropped any (the queue did not fit).
template <typename Hold, typename Release, typename Count, typename Cpu>
double DrainCycle(FrameSender& sender, uint32_t& frame, Hold hold, Release release, Count count,
                  Cpu cpu) {
    if (!hold()) return 0;
    const uint64_t drops = UdpReceiveBufferErrors();
    const uint32_t queued = QueuedFrames(sender.shape());
    const uint64_t sent = sender.SendFrames(frame, queued);
    frame += queued;
    if (UdpReceiveBufferErrors() != drops) {
        release();
        return 0;
    }
    const uint64_t start = count();
    const double cpu0 = cpu();
    release();
    if (!SpinUntil(count, start + sent)) return 0;
    const double used = cpu() - cpu0;
    return used > 0 ? sent / used : 0;
}

bool WaitFor(const Gate& gate) {
    const double deadline = Now() + 1;
    while (!gate.someoneWaits())
        if (Now() > deadline) return false;
    return true;
}

// The receivers live side by side and take turns, so a busy moment of a
// shared machine falls on all alike: the raw reader into one buffer, the
// batched raw reader into a frame's worth of slots, the engine.
void BM_ReceiveDrain(benchmark::State& state) {
    const StreamShape& shape = ShapeOf(state);
    constexpr uint16_t kRawPort = kStreamPort + 10, kRingPort = kStreamPort + 20;
    for (auto _ : state) {
        RawReceiver raw(shape.PacketBytes(), kRawPort);
        RawReceiver ring(shape.PacketBytes(), kRingPort, shape.Packets());
        FrameSender rawSender(shape, kRawPort), ringSender(shape, kRingPort);
        rawSender.SetTarget(raw.address());
        ringSender.SetTarget(ring.address());
        raw.Start();
        ring.Start();

        auto camera = HandCamera(shape);
        Gate gate;
        std::atomic<uint32_t> frames{0};
        // The engine's receive thread is held inside the callback of a frame.
        camera->SetFrameCallback([&](const PacketSlot* const*, uint32_t) {
            frames.fetch_add(1);
            gate.Pass();
        });
        FrameSender sender(shape);
        camera->SetReceivePath(PathOf(state));
        camera->neweng(0, shape.wide ? 4 : 0, {});
        if (!sender.AwaitStart(1000)) return state.SkipWithError("no start packet");
        const std::shared_ptr<GEng> engine = camera->engine();
        const std::string way = WayOf(*engine);
        if (engine->readsRing()) sender.SendPacketByPacket();

        uint32_t rawFrame = 1, ringFrame = 1, frame = 1;
        std::vector<double> rawRates, ringRates, rates;
        const auto rawCycle = [&](RawReceiver& r, FrameSender& s, uint32_t& f,
                                  std::vector<double>& out) {
            const double rate = DrainCycle(
                s, f,
                [&] {
                    r.gate().Close();
                    return WaitFor(r.gate());
                },
                [&] { r.gate().Open(); }, [&] { return r.packets(); },
                [&] { return r.cpuSeconds(); });
            if (rate > 0) out.push_back(rate);
        };
        for (int c = 0; c < kCycles; ++c) {
            rawCycle(raw, rawSender, rawFrame, rawRates);
            rawCycle(ring, ringSender, ringFrame, ringRates);
            const double e = DrainCycle(
                sender, frame,
                [&] {
                    gate.Close();
                    sender.SendFrames(frame++, 1);  // its callback holds the thread
                    return WaitFor(gate);
                },
                [&] { gate.Open(); }, [&] { return engine->Statistics().recv; },
                [&] { return engine->receiveCpuSeconds(); });
            if (e > 0) rates.push_back(e);
        }
        gate.Open();
        camera->deleng();
        raw.Stop();
        ring.Stop();
        const std::string name = shape.name;
        Keep("raw drain " + name, Undisturbed(rawRates));
        Keep("ring drain " + name, Undisturbed(ringRates));
        Keep("engine drain " + name + way, Undisturbed(rates));
        state.counters["engine_packets_per_s"] = Undisturbed(rates);
        state.counters["raw_packets_per_s"] = Undisturbed(rawRates);
        state.counters["ring_packets_per_s"] = Undisturbed(ringRates);
        state.counters["cycles"] =
            static_cast<double>(std::min({rates.size(), rawRates.size(), ringRates.size()}));
        state.counters["frames"] = frames.load();
        state.SetIterationTime(1);
    }
}

// One paced stream for the window; what the receiving side cost and lost.
struct PacedRun {
    std::string way;
    double cpuPerPacketNs = 0;
    uint64_t drops = 0;
    uint64_t inErrors = 0;      // the system's count of UDP datagrams it dropped
    double framesComplete = 0;  // share of the frames sent
    double allocationsPerFrame = 0;
};

PacedRun PacedEngine(const StreamShape& shape, ReceivePath path) {
    PacedRun run;
    auto camera = HandCamera(shape);
    std::atomic<uint32_t> frames{0};
    camera->SetFrameCallback([&](const PacketSlot* const*, uint32_t) { frames.fetch_add(1); });
    FrameSender sender(shape);
    camera->SetReceivePath(path);
    camera->neweng(0, shape.wide ? 4 : 0, {});
    if (!sender.AwaitStart(1000)) return run;
    sender.Start(1, 1, kGigabit);
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
    const std::shared_ptr<GEng> engine = camera->engine();
    run.way = WayOf(*engine);
    const uint64_t drops0 = UdpReceiveBufferErrors();
    const uint64_t inErrors0 = UdpCounter("InErrors");
    const uint64_t packets0 = engine->Statistics().recv;
    const uint32_t frames0 = frames.load(), sent0 = sender.frames();
    const double cpu0 = ProcessCpuSeconds(), sender0 = sender.cpuSeconds();
    StartCountingAllocations();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    const uint64_t allocations = StopCountingAllocations();
    // Everything but the sender: the receive thread and a sleeping main thread.
    const double cpu = (ProcessCpuSeconds() - cpu0) - (sender.cpuSeconds() - sender0);
    const uint64_t packets = engine->Statistics().recv - packets0;
    const uint32_t sent = sender.frames() - sent0;
    sender.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last frame in flight
    camera->deleng();
    run.drops = UdpReceiveBufferErrors() - drops0;
    run.inErrors = UdpCounter("InErrors") - inErrors0;
    // Frames whose last packet was sent in the window, against those handed on.
    run.framesComplete = sent ? std::min(100.0, 100.0 * (frames.load() - frames0) / sent) : 0;
    run.allocationsPerFrame = sent ? static_cast<double>(allocations) / sent : 0;
    run.cpuPerPacketNs = packets ? cpu / packets * 1e9 : 0;
    return run;
}

double PacedRawCpuPerPacketNs(const StreamShape& shape) {
    RawReceiver raw(shape.PacketBytes());
    FrameSender sender(shape);
    sender.SetTarget(raw.address());
    raw.Start();
    sender.Start(1, 1, kGigabit);
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmUpSeconds));
    const double cpu0 = raw.cpuSeconds();
    const uint64_t packets0 = raw.packets();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    const double cpu = raw.cpuSeconds() - cpu0;
    const uint64_t packets = raw.packets() - packets0;
    sender.Stop();
    raw.Stop();
    return packets ? cpu / packets * 1e9 : 0;
}

void BM_Paced1Gbit(benchmark::State& state) {
    const StreamShape& shape = ShapeOf(state);
    for (auto _ : state) {
        const PacedRun ours = PacedEngine(shape, PathOf(state));
        const double raw = PacedRawCpuPerPacketNs(shape);
        const std::string name = shape.name + ours.way;
        Keep("paced cpu " + name, ours.cpuPerPacketNs);
        Keep("paced raw cpu " + name, raw);
        Keep("paced drops " + name, static_cast<double>(ours.drops));
        Keep("paced in-errors " + name, static_cast<double>(ours.inErrors));
        Keep("paced complete " + name, ours.framesComplete);
        Keep("paced allocations " + name, ours.allocationsPerFrame);
        state.counters["drops"] = static_cast<double>(ours.drops);
        state.counters["frames_complete_percent"] = ours.framesComplete;
        state.counters["cpu_ns_per_packet"] = ours.cpuPerPacketNs;
        state.counters["raw_cpu_ns_per_packet"] = raw;
        state.SetIterationTime(2 * kWindowSeconds);
    }
}

// ---- 1 % random loss through the simulated camera and the whole engine ----

// The share of frames complete, and the way the engine read.
struct LossRun {
    double complete = 0;
    std::string way;
};

LossRun FramesCompleteWithLoss(uint32_t frameCount, ReceivePath path) {
    LossRun run;
    netsim::SimConfig config;
    config.ip = kCameraIp;
    config.desc = netsim::MinimalDescription();
    config.desc.key = "LOSSCAM";
    config.desc.port = 42100;
    config.desc.streamPort = 42101;
    config.desc.res[0].width = 1920;
    config.desc.res[0].height = 1080;
    config.framesPerSecond = 120;
    netsim::SimCamera sim(config);
    if (!sim.Start()) return run;
    nettest::TestEngine t;
    const auto deadline = Now() + 3;
    std::shared_ptr<GCam> camera;
    while (!(camera = t.engine->FindCamera("~LOSSCAM")) && Now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!camera) return run;
    std::atomic<uint32_t> frames{0};
    camera->SetFrameCallback([&](const PacketSlot* const*, uint32_t) { frames.fetch_add(1); });
    // The camera object's open and start.
    camera->ClaimSession(t.engine->NextSessionId());
    auto open = MakeRequest('P', netproto::kParaOpen, {}, 90);
    if (camera->PutEnqueue(open, true) != S_OK) return run;
    camera->StartHeartbeat();
    netsim::StreamFaults faults;
    faults.lossRate = 0.01;
    faults.seed = 7;
    sim.SetStreamFaults(faults);
    camera->SetReceivePath(path);
    camera->neweng(0, 0, {});
    run.way = WayOf(*camera->engine());
    camera->StartStreamSupervision();
    camera->PutValue(netproto::kParaFirstPush, 1, true);
    while (sim.FramesSent() < frameCount && Now() < deadline + 60)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    camera->PutValue(8, 1, true);  // the camera pauses
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t sent = sim.FramesSent();
    const uint32_t delivered = frames.load();
    camera->stop();
    t.engine->Stop();
    run.complete = sent ? 100.0 * delivered / sent : 0;
    return run;
}

void BM_RandomLossOnePercent(benchmark::State& state) {
    for (auto _ : state) {
        const LossRun run = FramesCompleteWithLoss(
            600, state.range(0) == 0 ? ReceivePath::kRingWhenAllowed : ReceivePath::kSocket);
        Keep("loss complete" + run.way, run.complete);
        state.counters["frames_complete_percent"] = run.complete;
        state.SetIterationTime(5);
    }
}

// {shape: RAW8, RAW16} x {way: ring where allowed, socket}
BENCHMARK(BM_ReceiveDrain)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()->Iterations(1);
BENCHMARK(BM_Paced1Gbit)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()->Iterations(1);
BENCHMARK(BM_RandomLossOnePercent)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);

const bool g_rows = [] {
    AddRowMaker([] {
        for (const StreamShape* shape : {&kRaw8, &kRaw16}) {
            const std::string shapeName = shape->name;
            const double raw = Kept("raw drain " + shapeName);
            const double ring = Kept("ring drain " + shapeName);
            for (const char* way : {" (ring)", " (socket)"}) {
                const std::string name = shapeName + way;
                const double ours = Kept("engine drain " + name);
                if (raw > 0 && ours > 0)
                    AddResultRow({"packet rate " + name + ", engine vs raw recv", ours, raw, "/s",
                                  0.9 * raw});
                if (ring > 0 && ours > 0)
                    AddResultRow({"packet rate " + name + ", vs raw batched recv, slots", ours,
                                  ring, "/s", 0.9 * ring});
                if (Kept("paced cpu " + name) <= 0) continue;
                AddResultRow({"paced 1 Gbit/s " + name + ": cpu per packet",
                              Kept("paced cpu " + name), Kept("paced raw cpu " + name), "ns", 0});
                AddResultRow({"paced 1 Gbit/s " + name + ": frames complete",
                              Kept("paced complete " + name), 0, "%", 100});
                AddResultRow({"paced 1 Gbit/s " + name + ": socket drops",
                              Kept("paced drops " + name), 0, "", 0});
                AddResultRow({"paced 1 Gbit/s " + name + ": UDP in-errors",
                              Kept("paced in-errors " + name), 0, "", 0});
                AddResultRow({"paced 1 Gbit/s " + name + ": allocations per frame",
                              Kept("paced allocations " + name), 0, "", 0});
            }
        }
        for (const char* way : {" (ring)", " (socket)"})
            if (Kept(std::string("loss complete") + way) > 0)
                AddResultRow({std::string("1% random loss, wait 1") + way + ": frames complete",
                              Kept(std::string("loss complete") + way), 0, "%", 99.9});
    });
    return true;
}();

}  // namespace
}  // namespace vandrel::bench
