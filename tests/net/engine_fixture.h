#pragma once
// What the engine tests share: adapters on loopback, simulated cameras on
// 127.0.0.N, a counting notify callback and a wait with a deadline.
#include <net/if.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/adapter.h"
#include "net/gnet.h"
#include "sim/net/description_codec.h"
#include "sim/net/sim_camera.h"

namespace nettest {

// Adapters the test chooses; the engine scans them like interfaces.
class TestAdapters : public vandrel::AdapterSource {
  public:
    std::vector<vandrel::AdapterInfo> Enumerate() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++scans_;
        return adapters_;
    }
    void Set(std::vector<vandrel::AdapterInfo> adapters) {
        std::lock_guard<std::mutex> lock(mutex_);
        adapters_ = std::move(adapters);
    }
    int scans() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return scans_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<vandrel::AdapterInfo> adapters_;
    int scans_ = 0;
};

// The one adapter the tests put on loopback: lo's index, a local MAC.
inline vandrel::AdapterInfo LoopbackAdapter(int32_t mtu = 1500, const char* ip = "127.0.0.1") {
    vandrel::AdapterInfo a;
    a.address = vandrel::MakeSockAddr(ip, 0);
    a.mac = {0x02, 0, 0, 0, 0, 0x01};
    a.ifindex = static_cast<int32_t>(if_nametoindex("lo"));
    a.mtu = mtu;
    a.name = "lo";
    return a;
}

struct NotifyCount {
    std::atomic<int> calls{0};
    static void Callback(void* context) { static_cast<NotifyCount*>(context)->calls.fetch_add(1); }
};

// An engine over test adapters, with its notify counter.
struct TestEngine {
    explicit TestEngine(std::vector<vandrel::AdapterInfo> adapters = {LoopbackAdapter()}) {
        auto source = std::make_unique<TestAdapters>();
        source->Set(std::move(adapters));
        adapters_ = source.get();
        engine =
            std::make_unique<vandrel::GNet>(std::move(source), &NotifyCount::Callback, &notify);
        engine->Start();
    }
    TestAdapters& adapters() { return *adapters_; }

    NotifyCount notify;
    std::unique_ptr<vandrel::GNet> engine;

  private:
    TestAdapters* adapters_;
};

// A simulated camera at 127.0.0.<n>; its command port is `port` (41000 +
// 10 n when 0), its stream port the next one.
inline std::unique_ptr<netsim::SimCamera> StartCamera(
    int n, const std::string& key, vandrel::GDesc desc = netsim::MinimalDescription(),
    uint16_t port = 0) {
    netsim::SimConfig config;
    config.ip = "127.0.0." + std::to_string(n);
    desc.key = key;
    desc.port = port ? port : static_cast<uint16_t>(41000 + 10 * n);
    desc.streamPort = static_cast<uint16_t>(desc.port + 1);
    config.desc = desc;
    auto camera = std::make_unique<netsim::SimCamera>(config);
    if (!camera->Start()) return nullptr;
    return camera;
}

template <typename Predicate>
bool WaitUntil(Predicate done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace nettest
