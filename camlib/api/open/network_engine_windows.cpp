// The network engine of the Windows tree: its first enable binds the socket
// layer at run time (InitSocketLayer). Until the engine's socket seam serves
// Windows, no adapter is searched and no camera discovered. The enable entry
// answers the binding's result the first time; later calls answer 1 after a
// binding that succeeded and the same failure after one that did not.
#include <atomic>
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/open/network_engine.h"
#include "base/log.h"
#include "settings/implcfg.h"
#include "win/win32/win32_network.h"

namespace vandrel {
namespace {

class EngineWithoutAdapters : public NetworkEngine {
  public:
    void AppendGigeCameras(DeviceList&) override {}
    std::shared_ptr<NetCamera> LookupCamera(const char*) override { return nullptr; }
    HRESULT GetGigeCameraAddress(const char*, std::string&) override { return E_INVALIDARG; }
    HRESULT ReadGigeId(NetCamera&, int32_t, void*, uint32_t, uint32_t) override {
        return E_INVALIDARG;
    }
    HRESULT WriteGigeId(NetCamera&, uint32_t, const void*, uint32_t, uint32_t, uint32_t) override {
        return E_INVALIDARG;
    }
    std::unique_ptr<BaseImpl> BuildCamera(std::shared_ptr<NetCamera>, std::unique_ptr<Implcfg>,
                                          uint32_t) override {
        return nullptr;
    }
};

// The enable calls, and the first one's result; the first call's binding
// ends before any later call answers.
std::mutex g_enableMutex;
std::atomic<int> g_enableCalls{0};
std::atomic<HRESULT> g_firstEnable{S_OK};

}  // namespace

HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK, void*) {
    std::lock_guard<std::mutex> lock(g_enableMutex);
    if (g_enableCalls.fetch_add(1) != 0) return g_firstEnable < 0 ? g_firstEnable.load() : 1;
    VLOG_DEBUG("%s", "gige_init");
    const HRESULT bound = win::InitSocketLayer();
    if (bound < 0) {
        g_firstEnable = bound;
        return bound;
    }
    VLOG_DEBUG("%s", "init");
    // Kept for the whole process, as the socket engine is.
    static EngineWithoutAdapters engine;
    SetRunningNetworkEngine(&engine);
    return S_OK;
}

// An engine without adapters runs no thread: only its stop is logged.
void StopNetworkEngineWithin(uint32_t) {
    if (g_enableCalls.load() == 0 || g_firstEnable.load() < 0) return;
    VLOG_DEBUG("%s", "gige_fini");
}

}  // namespace vandrel
