// The network engine of the Windows tree until the Windows network transport
// comes: no sockets, so no adapter is found and no camera discovered. The
// enable entry answers as the socket engine does (0 the first time, then 1).
#include <atomic>

#include "api/camera/base_impl.h"
#include "api/open/network_engine.h"
#include "base/log.h"
#include "settings/implcfg.h"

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

std::atomic<int> g_enableCalls{0};

}  // namespace

HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK, void*) {
    if (g_enableCalls.fetch_add(1) != 0) return 1;
    VLOG_DEBUG("%s", "gige_init");
    // Kept for the whole process, as the socket engine is.
    static EngineWithoutAdapters engine;
    SetRunningNetworkEngine(&engine);
    return S_OK;
}

// An engine without adapters runs no thread: only its stop is logged.
void StopNetworkEngineWithin(uint32_t) {
    if (g_enableCalls.load() == 0) return;
    VLOG_DEBUG("%s", "gige_fini");
}

}  // namespace vandrel
