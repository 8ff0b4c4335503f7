#pragma once
#include <cstdint>

namespace vandrel {

// How the unload ends the threads the core started (the hot-plug watcher,
// the network engine).
enum class UnloadThreads {
    // Joined: the unload runs where a thread's exit can be waited for (Linux).
    kJoin,
    // Told to end and waited for, at most the given time each, through the
    // exit signal each sets as its last act, then let go: the Windows
    // FreeLibrary, under the loader lock, which a join would wait for.
    kSignal,
    // Left alone: the Windows process exit, whose other threads are gone or
    // frozen already.
    kLeave,
};

// Runs once when the library loads: system report, then the model table.
void LibraryLoad();
// Runs once when the library unloads: hot plug and network engine stop, then
// the log closes.
void LibraryUnload(UnloadThreads threads = UnloadThreads::kJoin, uint32_t waitMs = 0);

}  // namespace vandrel
