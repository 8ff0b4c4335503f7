// A waited get's round trip through the command channel (target: a median
// of at most 1 ms over 1000): ours is a host thread's request to the
// simulated camera through the engine thread; the reference a bare UDP
// ping-pong between two sockets on loopback, the least such a trip costs.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/gnet.h"
#include "net/net_protocol.h"
#include "sim/net/sim_camera.h"
#include "tests/net/engine_fixture.h"

namespace vandrel::bench {
namespace {

constexpr int kTrips = 1000;
// Medians in microseconds. Zero means not measured, and the row maker then leaves the row out.
double g_ours = 0, g_reference = 0;

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: 1, 2, 3, 4 gives 3, and 1000 trips give the element at index
// 500. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Sets up a simulated camera and an engine, waits for discovery, opens the camera and only then
// times the gets one by one. A failure in any of these preparations ends the benchmark with an
// error instead of a figure.
void BM_WaitedGetRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        netsim::SimConfig config;
        config.ip = "127.0.0.3";
        config.desc = netsim::MinimalDescription();
        config.desc.key = "TRIPCAM";
        config.desc.port = 42200;
        config.desc.streamPort = 42201;
        // Declared before the engine, so it is destroyed after it and the engine never outlives
        // its camera.
        netsim::SimCamera sim(config);
        if (!sim.Start()) return state.SkipWithError("camera");
        nettest::TestEngine t;
        std::shared_ptr<GCam> camera;
        const double deadline = Now() + 3;
        // Discovery happens in the background, so the camera is looked up every 10 ms for up to 3
        // seconds.
        while (!(camera = t.engine->FindCamera("~TRIPCAM")) && Now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!camera) return state.SkipWithError("not discovered");
        camera->ClaimSession(t.engine->NextSessionId());
        auto open = MakeRequest('P', netproto::kParaOpen, {}, 90);
        if (camera->PutEnqueue(open, true) != S_OK) return state.SkipWithError("open");
        std::vector<double> trips;
        uint32_t value = 0;
        for (int i = 0; i < kTrips; ++i) {
            const double t0 = Now();
            // A failed get adds no sample, which keeps its waiting time out of the median; the
            // answered counter shows how many of the 1000 remain.
            if (camera->GetValue(0x0B, 0, value, 90) != S_OK) continue;
            trips.push_back(Now() - t0);
        }
        g_ours = Median(trips) * 1e6;
        state.counters["median_us"] = g_ours;
        state.counters["answered"] = static_cast<double>(trips.size());
        // A fixed value for the manual timer; the real result is median_us.
        state.SetIterationTime(1);
        t.engine->Stop();
    }
}
BENCHMARK(BM_WaitedGetRoundTrip)->UseManualTime()->Iterations(1);

// One thread echoes datagrams while this one sends and waits, so a trip includes both sends and
// the wake-up of each side, but no engine work.
void BM_BareUdpPingPong(benchmark::State& state) {
    for (auto _ : state) {
        UdpSocket server = socknew(MakeSockAddr("127.0.0.3", 42210), false);
        UdpSocket client = socknew(MakeSockAddr("127.0.0.1", 0), false);
        // Connecting lets the client send without an address and makes the kernel pass it only
        // datagrams from the echo socket.
        sockconn(client.fd(), MakeSockAddr("127.0.0.3", 42210));
        std::atomic<bool> running{true};
        std::thread echo([&] {
            uint8_t bytes[64];
            while (running) {
                pollfd p{server.fd(), POLLIN, 0};
                // The 10 ms limit lets the thread look at running again even when no datagram
                // arrives, so the join below returns soon.
                if (::poll(&p, 1, 10) != 1) continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const long n = ::recvfrom(server.fd(), bytes, sizeof bytes, 0,
                                          reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0)
                    ::sendto(server.fd(), bytes, static_cast<size_t>(n), 0,
                             reinterpret_cast<sockaddr*>(&from), length);
            }
        });
        std::vector<double> trips;
        uint8_t request[kMinDatagram] = {'X', 'W', 1, 'G'};
        uint8_t reply[64];
        for (int i = 0; i < kTrips; ++i) {
            const double t0 = Now();
            socksend(client.fd(), request, sizeof request);
            pollfd p{client.fd(), POLLIN, 0};
            // A trip without a reply within 100 ms is dropped, like a failed get above.
            if (::poll(&p, 1, 100) != 1 || ::recv(client.fd(), reply, sizeof reply, 0) <= 0)
                continue;
            trips.push_back(Now() - t0);
        }
        // Must be cleared before the join, or the echo loop would not end. The join in turn must
        // come before server and running go out of scope, as the thread uses both by reference.
        running = false;
        echo.join();
        g_reference = Median(trips) * 1e6;
        state.counters["median_us"] = g_reference;
        state.SetIterationTime(1);
    }
}
BENCHMARK(BM_BareUdpPingPong)->UseManualTime()->Iterations(1);

const bool g_rows = [] {
    AddRowMaker([] {
        // A ratio needs both sides, so running only one of the two benchmarks produces no row.
        if (g_ours > 0 && g_reference > 0)
            AddResultRow(
                {"waited get round trip, median of 1000", g_ours, g_reference, "us", 1000});
    });
    return true;
}();

}  // namespace
}  // namespace vandrel::bench
