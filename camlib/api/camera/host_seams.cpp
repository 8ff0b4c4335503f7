/*
 * Keeps process-wide pointers to the host's event and window-message services in atomics, so that
 * any thread can read them while InstallHostSeams replaces them.
 */
#include "api/camera/host_seams.h"

#include <atomic>

namespace vandrel {
namespace {

std::atomic<win::Events*> g_events{nullptr};
std::atomic<win::WindowMessages*> g_messages{nullptr};

}  // namespace

// The objects are not owned here and must outlive their use. A default HostSeams clears both
// pointers.
void InstallHostSeams(const HostSeams& seams) {
    g_events = seams.events;
    g_messages = seams.messages;
}

HostSeams InstalledHostSeams() {
    return HostSeams{g_events.load(), g_messages.load()};
}

bool HostEventIsSet(void* event) {
    // Loaded once, so the null test and the call below use the same pointer even if another thread
    // installs new seams in between.
    win::Events* events = g_events.load();
    if (!event || !events) return false;
    return events->Wait(static_cast<win::Handle>(event), 0) == win::kWaitObject0;
}

}  // namespace vandrel
