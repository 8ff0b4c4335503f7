// The engine thread wakes at least every 10 ms; idle it must stay under
// 0.5 % of a core. Ours: the engine (engine thread and watcher) over one
// loopback adapter with nothing to discover; and a stream engine whose
// camera went quiet (its receive thread waits 10 ms at a time), reading a
// packet ring or the UDP socket. Reference: one bare thread that waits
// 10 ms at a time on one socket, the least such a cadence costs. Floor: the
// 0.5 % target.
//
// Also the reply path of a new camera (unpack, checks, default format) beside
// a copy of the same bytes.
#include <benchmark/benchmark.h>
#include <net/if.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/description.h"
#include "net/description_rules.h"
#include "net/gnet.h"
#include "sim/net/description_codec.h"

namespace vandrel {
namespace {

double ProcessCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

class LoopbackOnly : public AdapterSource {
  public:
    std::vector<AdapterInfo> Enumerate() override {
        AdapterInfo a;
        a.address = MakeSockAddr("127.0.0.1", 0);
        a.mac = {2, 0, 0, 0, 0, 1};
        a.ifindex = static_cast<int32_t>(if_nametoindex("lo"));
        a.mtu = 1500;
        a.name = "lo";
        return {a};
    }
};

// Share of one core used between `start` and `stop`: the median of five
// one-second windows, so a burst of other work on a shared machine counts once.
template <typename Start, typename Stop>
double IdleShare(Start start, Stop stop) {
    start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // set-up done
    std::vector<double> shares;
    for (int window = 0; window < 5; ++window) {
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        shares.push_back(cpu / wall);
    }
    stop();
    std::sort(shares.begin(), shares.end());
    return shares[shares.size() / 2];
}

double g_ours = 0, g_reference = 0, g_streamRing = 0, g_streamSocket = 0;
constexpr double kIdleTarget = 0.5;  // % of a core

void BM_EngineIdle(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<GNet> engine;
        g_ours = IdleShare(
            [&] {
                engine = std::make_unique<GNet>(std::make_unique<LoopbackOnly>(), nullptr, nullptr);
                engine->Start();
            },
            [&] { engine->Stop(); });
        state.SetIterationTime(5.0);
    }
    state.counters["core_percent"] = g_ours * 100;
}
BENCHMARK(BM_EngineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuietStreamIdle(benchmark::State& state) {
    const bool socket = state.range(0) != 0;
    for (auto _ : state) {
        std::shared_ptr<GCam> camera;
        std::unique_ptr<bench::FrameSender> sender;
        const double share = IdleShare(
            [&] {
                camera = bench::HandCamera(bench::kRaw8);
                camera->SetFrameCallback([](const PacketSlot* const*, uint32_t) {});
                camera->SetReceivePath(socket ? ReceivePath::kSocket
                                              : ReceivePath::kRingWhenAllowed);
                sender = std::make_unique<bench::FrameSender>(bench::kRaw8);
                camera->neweng(0, 0, {});
                // One frame, then nothing: past the start packet's repeats.
                if (sender->AwaitStart(1000)) sender->SendFrames(1, 1);
            },
            [&] {
                camera->deleng();
                sender.reset();
            });
        (socket ? g_streamSocket : g_streamRing) = share;
        state.SetIterationTime(5.0);
    }
}
BENCHMARK(BM_QuietStreamIdle)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_BareTenMillisecondWaits(benchmark::State& state) {
    for (auto _ : state) {
        std::atomic<bool> running{true};
        std::thread waiter;
        UdpSocket sock = MakeLoopbackSocket();
        g_reference = IdleShare(
            [&] {
                waiter = std::thread([&] {
                    while (running) {
                        pollfd p{sock.fd(), POLLIN, 0};
                        poll(&p, 1, 10);
                    }
                });
            },
            [&] {
                running = false;
                waiter.join();
            });
        state.SetIterationTime(5.0);
    }
    state.counters["core_percent"] = g_reference * 100;
}
BENCHMARK(BM_BareTenMillisecondWaits)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_NewCameraReply(benchmark::State& state) {
    const std::vector<uint8_t> body = netsim::EncodeBody(netsim::MinimalDescription());
    for (auto _ : state) {
        GDesc d;
        const bool ok = gige_unpack(body.data(), body.size(), "127.0.0.2", d);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(fix_camera(d).failedRule);
        fix_deffmt(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_NewCameraReply);

void BM_CopyOfTheReply(benchmark::State& state) {
    const std::vector<uint8_t> body = netsim::EncodeBody(netsim::MinimalDescription());
    std::vector<uint8_t> copy(body.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), body.data(), body.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CopyOfTheReply);

const bool g_rows = [] {
    bench::AddRowMaker([] {
        if (g_ours > 0 && g_reference > 0)
            bench::AddResultRow({"engine idle, share of a core (lower is better)", g_ours * 100,
                                 g_reference * 100, "%", kIdleTarget});
        if (g_streamRing > 0 && g_reference > 0)
            bench::AddResultRow({"quiet stream (ring), share of a core", g_streamRing * 100,
                                 g_reference * 100, "%", kIdleTarget});
        if (g_streamSocket > 0 && g_reference > 0)
            bench::AddResultRow({"quiet stream (socket), share of a core", g_streamSocket * 100,
                                 g_reference * 100, "%", kIdleTarget});
        const double unpack = bench::ReportedTimeNs("BM_NewCameraReply");
        const double copy = bench::ReportedTimeNs("BM_CopyOfTheReply");
        if (unpack > 0 && copy > 0)
            bench::AddResultRow({"new camera reply beside its copy", unpack, copy, "ns", 0});
    });
    return true;
}();

}  // namespace
}  // namespace vandrel
