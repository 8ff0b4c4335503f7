#include "api/library/library_init.h"

#include "api/library/hot_plug.h"
#include "api/library/platform_start.h"
#include "api/models/model_table.h"
#include "base/log.h"

namespace vandrel {

// The platform's start-up (with the system report) comes first, so that a log
// opened by a marker file starts with it.
void LibraryLoad() {
    PlatformStartUp();
    RegisterAllModels();
}

// The hot-plug watcher stops first, then the platform's transports (the
// network engine's threads); both end before the log closes, so their last
// lines are written.
void LibraryUnload(UnloadThreads threads, uint32_t waitMs) {
    switch (threads) {
        case UnloadThreads::kJoin:
            HotPlugStop();
            break;
        case UnloadThreads::kSignal:
            HotPlugStopWithin(waitMs);
            break;
        case UnloadThreads::kLeave:
            break;
    }
    PlatformShutDown(threads, waitMs);
    CloseLogFile();
}

}  // namespace vandrel
