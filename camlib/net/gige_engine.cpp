/*
 * Keeps the process's single network engine behind one atomic pointer and offers free functions to
 * start, stop and query it. GigeEnable counts successful starts under a mutex and calls gige_init
 * only while that count is zero. gige_init publishes the engine only once Start has succeeded, so
 * a reader of the pointer sees either null or an engine that was started. Stopping leaves both the
 * pointer and the count as they are: lookups still reach the engine afterwards, and a later
 * GigeEnable answers S_FALSE without starting threads again.
 */
#include "net/gige_engine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "base/log.h"
#include "net/udp_socket.h"

namespace vandrel {
namespace {

std::mutex g_enableMutex;
std::atomic<uint32_t> g_enableCalls{0};
// Kept for the whole process: unload stops the threads, nothing frees it.
std::atomic<GNet*> g_engine{nullptr};

// A function-local static is built on first use, so a factory installed during another file's
// static initialisation still finds it constructed.
AdapterSourceFactory& Factory() {
    static AdapterSourceFactory factory;
    return factory;
}

}  // namespace

HRESULT GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    std::lock_guard<std::mutex> lock(g_enableMutex);
    if (g_enableCalls.load() != 0) {
        g_enableCalls.fetch_add(1);
        return S_FALSE;
    }
    const HRESULT hr = gige_init(callback, context);
    if (hr < 0) return hr;
    g_enableCalls.fetch_add(1);
    return S_OK;
}

HRESULT gige_init(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    VLOG_DEBUG("%s", "gige_init");
    std::unique_ptr<AdapterSource> source =
        Factory() ? Factory()() : std::make_unique<SystemAdapterSource>();
    // On a failed Start the unique_ptr destroys this engine at the return, and g_engine is left as
    // it was.
    auto engine = std::make_unique<GNet>(std::move(source), callback, context);
    if (!engine->Start()) {
        VLOG_ERROR("%s: the engine cannot run", "gige_init");
        return E_FAIL;
    }
    // Kept for the whole process, as the cameras it found refer to it.
    g_engine.store(engine.release(), std::memory_order_release);
    return S_OK;
}

void gige_fini() {
    GNet* engine = g_engine.load(std::memory_order_acquire);
    if (!engine) return;
    VLOG_DEBUG("%s", "gige_fini");
    engine->Stop();
}

bool GigeStopWithin(uint32_t waitMs) {
    GNet* engine = g_engine.load(std::memory_order_acquire);
    if (!engine) return true;
    VLOG_DEBUG("%s", "gige_fini");
    const bool ended = engine->StopWithin(waitMs);
    if (!ended) VLOG_ERROR("%s: threads still running, left", "gige_fini");
    return ended;
}

GNet* GlobalEngine() {
    return g_engine.load(std::memory_order_acquire);
}

void SetAdapterSourceFactory(AdapterSourceFactory factory) {
    Factory() = std::move(factory);
}

std::shared_ptr<GCam> LookupCamera(const char* id) {
    GNet* engine = GlobalEngine();
    if (!engine || !id) return nullptr;
    return engine->FindCamera(id);
}

void AppendGigeCameras(DeviceList& list) {
    if (GNet* engine = GlobalEngine()) engine->AppendGigeCameras(list);
}

HRESULT GigeCameraAddress(const char* id, std::string& address) {
    GNet* engine = GlobalEngine();
    if (!engine) return E_UNEXPECTED;
    const std::shared_ptr<GCam> camera = engine->FindCamera(id);
    if (!camera) return E_INVALIDARG;
    address = camera->desc().ip;
    return S_OK;
}

}  // namespace vandrel
