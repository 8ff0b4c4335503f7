#include "api/library/hot_plug.h"

#include <memory>
#include <mutex>

#include "api/models/model_table.h"
#include "base/log.h"
#include "usb/hot_plug_watcher.h"

namespace vandrel {
namespace {

// One watcher for the process; hosts call from one thread, the lock only
// keeps a careless host from racing itself.
struct HotPlugState {
    std::mutex mutex;
    std::unique_ptr<HotPlugWatcher> watcher;
    PVANDRELCAM_HOTPLUG_CALLBACK callback = nullptr;
};

HotPlugState& State() {
    static HotPlugState* state = new HotPlugState;  // outlives the unload hook
    return *state;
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
        s.watcher.reset();
        s.callback = nullptr;
        return;
    }
    if (s.callback) return;
    s.watcher = HotPlugWatcher::Start(&KnownCamera, [callback, context] { callback(context); });
    if (s.watcher) s.callback = callback;
}

void HotPlugStop() {
    HotPlugState& s = State();
    if (s.watcher && s.watcher->OnWatcherThread()) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.watcher.reset();
    s.callback = nullptr;
}

bool HotPlugRunning() {
    HotPlugState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.watcher != nullptr;
}

}  // namespace vandrel
