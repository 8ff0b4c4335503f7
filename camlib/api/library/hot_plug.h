#pragma once
// The library's USB hot-plug service: Vandrelcam_HotPlug installs the host's
// callback and starts the watcher, a call without a callback stops it. The
// host is told, on the watcher's thread, when cameras of a known model have
// been plugged in or out and things have settled.
#include "vandrelcam.h"

namespace vandrel {

// A second callback while one is installed is ignored; a call from the
// host's own hot-plug callback is refused (it would wait for itself).
void HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context);
// Stops the watcher and forgets the callback; the unload hook runs it too.
void HotPlugStop();
// The unload's stop where no thread may be joined (the Windows loader lock):
// the watcher's thread is told to end and waited for, at most `waitMs`, then
// let go; a watcher whose thread may still run is kept, never freed. The
// callback is forgotten either way. True when the thread ended.
bool HotPlugStopWithin(uint32_t waitMs);
// A watcher runs (tests).
bool HotPlugRunning();

}  // namespace vandrel
