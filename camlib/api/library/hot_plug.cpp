#include "api/library/hot_plug.h"

#include <memory>
#include <mutex>
#include <type_traits>

#include "api/models/model_table.h"
#include "base/log.h"
#include "usb/hot_plug_watcher.h"

namespace vandrel {
namespace {

// One watcher for the process; hosts call from one thread, the lock only
// keeps a careless host from racing itself. Nothing here is destroyed at
// exit: the unload hook runs from the destructors of static objects, so the
// state must neither be gone nor be made then. The watcher is the state's
// own (deleted by each stop).
struct HotPlugState {
    std::mutex mutex;
    HotPlugWatcher* watcher = nullptr;
    PVANDRELCAM_HOTPLUG_CALLBACK callback = nullptr;

    void StopWatcher() {
        delete watcher;
        watcher = nullptr;
        callback = nullptr;
    }
};
#if !defined(_WIN32)
static_assert(std::is_trivially_destructible_v<HotPlugState>, "no destructor at exit");
#endif  // the Windows unload runs in the DLL's entry point, before any static object goes

HotPlugState g_state;

HotPlugState& State() {
    return g_state;
}

bool KnownCamera(uint16_t vendorId, uint16_t productId) {
    return Models().Match(vendorId, productId) != nullptr;
}

}  // namespace

void HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    HotPlugState& s = State();
    if (s.watcher && s.watcher->OnWatcherThread()) {
        VLOG_ERROR("%s: called from its own callback, ignored", "HotPlug");
        return;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!callback) {
        s.StopWatcher();
        return;
    }
    if (s.callback) return;
    s.watcher =
        HotPlugWatcher::Start(&KnownCamera, [callback, context] { callback(context); }).release();
    if (s.watcher) s.callback = callback;
}

void HotPlugStop() {
    HotPlugState& s = State();
    if (s.watcher && s.watcher->OnWatcherThread()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.StopWatcher();
}

bool HotPlugStopWithin(uint32_t waitMs) {
    HotPlugState& s = State();
    if (s.watcher && s.watcher->OnWatcherThread()) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.watcher) return true;
    const bool ended = s.watcher->StopWithin(waitMs);
    if (!ended) {
        VLOG_ERROR("%s: thread still running, left", "HotPlug");
        s.watcher = nullptr;  // kept for the thread that may still use it
    }
    s.StopWatcher();
    return ended;
}

bool HotPlugRunning() {
    HotPlugState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.watcher != nullptr;
}

}  // namespace vandrel
