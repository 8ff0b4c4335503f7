// Reassembly beside the reference tool: the same frame size (1920x1080,
// 8 bits), asked for at 100 frames per second, each across a veth pair
// between two network namespaces, for the same time.
//
// Reference: the shared aravis-reference script (Aravis's fake GigE Vision
// camera and its camera test tool; Debian aravis-tools; needs root), found
// through VANDREL_ARAVIS_REFERENCE or in the nearest folder above the source
// tree that holds shared/scripts/aravis-reference. Its frames/s come from
// the tool's per-second lines, its processor time from the tool's own
// process (sampled from /proc while it runs).
//
// Ours: the simulated camera in a second namespace, the engine found it by
// the system adapter scan over the veth pair, opened it and streams; the
// frame callback copies every payload into a frame buffer, as the camera
// object's hand-off does. Processor time is the whole process's less the
// simulated camera's threads. Once through the packet ring (the engine's
// way as root) and once through the UDP socket (its way without the right
// to open packet sockets); beside them 16-bit frames in 8000-byte packets
// over a link of MTU 9000, for which the script has no counterpart.
//
// Beside each, the sending camera's processor time per frame (ours: the
// simulated camera's threads; the reference: its fake camera's process): on
// a veth link the kernel's delivery to the receiver runs on the sender's
// time, so a receive path that only moved work into the kernel would show
// there.
//
// Goal: at least the reference's frame rate at lower processor time.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <net/if.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/net/result_rows.h"
#include "bench/net/stream_rig.h"
#include "net/gnet.h"
#include "net/net_protocol.h"
#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"
#include "tests/net/net_namespaces.h"

namespace vandrel::bench {
namespace {

constexpr int kRate = 100;
constexpr int kSeconds = 10;

struct StreamRun {
    double framesPerSecond = 0;
    double cpuPercent = 0;  // of one core
    double cpuMsPerFrame = 0;
    // The sending camera's, which on a veth link also carries the kernel's
    // delivery to the receiving side (its socket or its packet ring).
    double cameraCpuMsPerFrame = 0;
    bool throughRing = false;
};
StreamRun g_ours, g_oursSocket, g_ours16, g_reference;

// ---- ours ----

// The link's MTU for the shape's packets.
uint32_t LinkMtu(const StreamShape& shape) {
    return shape.payload > 1408 ? 9000 : 1500;
}

StreamRun OursOverVeth(const StreamShape& shape, ReceivePath path) {
    StreamRun run;
    auto cameraSide = std::make_unique<nettest::NamespaceThread>();
    if (!cameraSide->ok() || !nettest::CreateVethPair("vref0", "vref1", cameraSide->tid()) ||
        !nettest::SetMtu("vref0", LinkMtu(shape)) ||
        !nettest::AddAddress("vref0", "10.78.0.1", 24) || !nettest::SetLinkUp("vref0"))
        return run;
    std::unique_ptr<netsim::SimCamera> sim;
    cameraSide->Run([&] {
        if (!nettest::SetMtu("vref1", LinkMtu(shape)) ||
            !nettest::AddAddress("vref1", "10.78.0.2", 24) || !nettest::SetLinkUp("vref1"))
            return;
        netsim::SimConfig config;
        config.ip = "10.78.0.2";
        config.desc = netsim::MinimalDescription();
        config.desc.key = "REFCAM";
        config.desc.res[0].width = shape.width;
        config.desc.res[0].height = shape.height;
        config.framesPerSecond = kRate;
        sim = std::make_unique<netsim::SimCamera>(config);
        if (!sim->Start()) sim.reset();
    });
    if (!sim) return run;
    {
        GNet engine(std::make_unique<SystemAdapterSource>(), nullptr, nullptr);
        engine.Start();
        std::shared_ptr<GCam> camera;
        const double deadline = Now() + 5;
        while (!(camera = engine.FindCamera("~REFCAM")) && Now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (camera) {
            std::vector<uint8_t> frame(shape.FrameBytes());
            std::atomic<uint32_t> frames{0};
            camera->SetFrameCallback([&](const PacketSlot* const* slots, uint32_t count) {
                size_t at = 0;
                for (uint32_t i = 0; i < count && at < frame.size(); ++i) {
                    const size_t n =
                        std::min(frame.size() - at, static_cast<size_t>(slots[i]->payloadLength));
                    std::memcpy(&frame[at], slots[i]->payload, n);
                    at += n;
                }
                frames.fetch_add(1);
            });
            camera->ClaimSession(engine.NextSessionId());
            auto open = MakeRequest('P', netproto::kParaOpen, {}, 90);
            if (camera->PutEnqueue(open, true) == S_OK) {
                camera->StartHeartbeat();
                camera->SetReceivePath(path);
                camera->neweng(0, shape.wide ? 4 : 0, {});
                run.throughRing = camera->engine() && camera->engine()->readsRing();
                camera->StartStreamSupervision();
                camera->PutValue(netproto::kParaFirstPush, 1, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const uint32_t f0 = frames.load();
                const double t0 = Now(), camera0 = sim->CpuSeconds();
                const double cpu0 = ProcessCpuSeconds() - camera0;
                std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
                const double camera1 = sim->CpuSeconds();
                const double cpu = ProcessCpuSeconds() - camera1 - cpu0;
                const double cameraCpu = camera1 - camera0;
                const double wall = Now() - t0;
                const uint32_t delivered = frames.load() - f0;
                run.framesPerSecond = delivered / wall;
                run.cpuPercent = 100 * cpu / wall;
                run.cpuMsPerFrame = delivered ? 1000 * cpu / delivered : 0;
                run.cameraCpuMsPerFrame = delivered ? 1000 * cameraCpu / delivered : 0;
                camera->stop();
            }
            camera->SetFrameCallback(nullptr);
        }
        engine.Stop();
    }
    sim.reset();
    cameraSide.reset();
    const double gone = Now() + 3;
    while (if_nametoindex("vref0") != 0 && Now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return run;
}

// ---- the reference ----

// The script named by the environment, else shared/scripts/aravis-reference
// in the nearest folder above the source tree that has one (the checkout's
// neighbour, or a worktree's further up); empty when there is none.
std::string ReferenceScript() {
    if (const char* path = std::getenv("VANDREL_ARAVIS_REFERENCE")) return path;
    std::string folder = VANDREL_SOURCE_DIR;
    while (folder.size() > 1) {
        folder = folder.substr(0, folder.find_last_of('/', folder.size() - 2) + 1);
        const std::string script = folder + "shared/scripts/aravis-reference";
        if (::access(script.c_str(), F_OK) == 0) return script;
    }
    return {};
}

// Processor seconds of the process of that name (as /proc shows it, cut to
// 15 characters), 0 while it is not seen.
double ToolCpuSeconds(const std::string& command) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    double seconds = 0;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        std::ifstream comm(dir + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name != command) continue;
        std::ifstream stat(dir + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) {
                stime = std::stoul(field);
                break;
            }
        }
        seconds = double(utime + stime) / ::sysconf(_SC_CLK_TCK);
    }
    ::closedir(proc);
    return seconds;
}

// Why the reference did not run, for the skip message.
std::string g_referenceMissing;

StreamRun AravisReference() {
    StreamRun run;
    const std::string script = ReferenceScript();
    if (script.empty()) {
        g_referenceMissing = "no shared/scripts/aravis-reference above " VANDREL_SOURCE_DIR
                             " and VANDREL_ARAVIS_REFERENCE unset";
        return run;
    }
    if (::access(script.c_str(), X_OK) != 0) {
        g_referenceMissing = script + " is not executable";
        return run;
    }
    if (::geteuid() != 0) {
        g_referenceMissing = "the reference needs root";
        return run;
    }
    const std::string command = script + " " + std::to_string(kSeconds + 1) + " " +
                                std::to_string(kRate) + " " + std::to_string(kRaw8.width) + " " +
                                std::to_string(kRaw8.height) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::atomic<bool> reading{true};
    std::atomic<double> cpu{0}, cameraCpu{0};
    double cameraAtStart = -1;  // not seen yet
    std::atomic<double> firstSeen{0}, lastSeen{0};
    std::thread sampler([&] {
        while (reading) {
            const double c = ToolCpuSeconds("arv-camera-test");
            if (c > 0) {
                cpu = c;
                // The camera's since the tool started, as ours is counted
                // over the receiving window only; the camera is stopped once
                // the tool ends, so a last look may no longer see it.
                const double camera = ToolCpuSeconds("arv-fake-gv-cam");
                if (camera > 0) {
                    if (cameraAtStart < 0) cameraAtStart = camera;
                    cameraCpu = camera - cameraAtStart;
                }
                if (firstSeen == 0) firstSeen = Now();
                lastSeen = Now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::vector<double> rates;
    double completed = 0;
    std::string lastLine;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        double fps = 0, mib = 0;
        if (std::sscanf(line, " %lf frames/s - %lf MiB/s", &fps, &mib) == 2) rates.push_back(fps);
        std::sscanf(line, "n_completed_buffers = %lf", &completed);
        lastLine = line;
    }
    ::pclose(pipe);
    reading = false;
    sampler.join();
    if (rates.size() < 2) {
        while (!lastLine.empty() && lastLine.back() == '\n') lastLine.pop_back();
        g_referenceMissing = script + " gave no frame rate: " + lastLine;
        return run;
    }
    double sum = 0;
    for (size_t i = 1; i < rates.size(); ++i) sum += rates[i];  // the first second warms up
    run.framesPerSecond = sum / (rates.size() - 1);
    const double life = lastSeen - firstSeen;
    if (life > 0) run.cpuPercent = 100 * cpu / life;
    if (completed > 0) {
        run.cpuMsPerFrame = 1000 * cpu / completed;
        run.cameraCpuMsPerFrame = 1000 * cameraCpu / completed;
    }
    return run;
}

void BM_ReassemblyBesideTheReferenceTool(benchmark::State& state) {
    for (auto _ : state) {
        g_ours = OursOverVeth(kRaw8, ReceivePath::kRingWhenAllowed);
        g_reference = AravisReference();
        g_oursSocket = OursOverVeth(kRaw8, ReceivePath::kSocket);
        g_ours16 = OursOverVeth(kRaw16, ReceivePath::kRingWhenAllowed);
        state.counters["ours_fps"] = g_ours.framesPerSecond;
        state.counters["ours_cpu_percent"] = g_ours.cpuPercent;
        state.counters["ours_ring"] = g_ours.throughRing;
        state.counters["reference_fps"] = g_reference.framesPerSecond;
        state.counters["reference_cpu_percent"] = g_reference.cpuPercent;
        state.SetIterationTime(4 * kSeconds);
    }
    if (g_reference.framesPerSecond <= 0)
        state.SkipWithError(("the reference tool did not run: " + g_referenceMissing).c_str());
}
BENCHMARK(BM_ReassemblyBesideTheReferenceTool)->UseManualTime()->Iterations(1);

const bool g_rows = [] {
    AddRowMaker([] {
        const auto rows = [](const std::string& what, const StreamRun& ours) {
            if (ours.framesPerSecond <= 0) return;
            const std::string path = ours.throughRing ? " (ring): " : " (socket): ";
            AddResultRow({what + path + "frames/s", ours.framesPerSecond,
                          g_reference.framesPerSecond, "", g_reference.framesPerSecond});
            AddResultRow({what + path + "cpu % of a core", ours.cpuPercent, g_reference.cpuPercent,
                          "%", g_reference.cpuPercent});
            AddResultRow({what + path + "cpu ms per frame", ours.cpuMsPerFrame,
                          g_reference.cpuMsPerFrame, "ms", g_reference.cpuMsPerFrame});
            AddResultRow({what + path + "camera side cpu ms per frame", ours.cameraCpuMsPerFrame,
                          g_reference.cameraCpuMsPerFrame, "ms", 0});
        };
        rows("1920x1080 8-bit at 100/s over veth, vs Aravis", g_ours);
        rows("1920x1080 8-bit at 100/s over veth, vs Aravis", g_oursSocket);
        if (g_ours16.framesPerSecond > 0) {
            const std::string what = "1920x1080 16-bit, 8000-byte packets, over veth";
            const std::string path = g_ours16.throughRing ? " (ring): " : " (socket): ";
            AddResultRow({what + path + "frames/s", g_ours16.framesPerSecond, 0, "", 0});
            AddResultRow({what + path + "cpu ms per frame", g_ours16.cpuMsPerFrame, 0, "ms", 0});
        }
    });
    return true;
}();

}  // namespace
}  // namespace vandrel::bench
