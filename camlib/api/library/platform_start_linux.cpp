/*
 * Hands the library's own path to the load steps and picks how the network engine ends at unload;
 * an empty path skips the marker search but not the other steps.
 */
#include "api/library/library_path.h"
#include "api/library/platform_start.h"
#include "api/library/system_report.h"
#include "net/gige_engine.h"

namespace vandrel {

void PlatformStartUp() {
    LogSystemInfo(OwnLibraryPath());
}

void PlatformShutDown(UnloadThreads threads, uint32_t waitMs) {
    switch (threads) {
        case UnloadThreads::kJoin:
            gige_fini();
            break;
        case UnloadThreads::kSignal:
            GigeStopWithin(waitMs);
            break;
        case UnloadThreads::kLeave:
            break;
    }
}

}  // namespace vandrel
