#include "api/library/library_init.h"

#include "api/library/hot_plug.h"
#include "api/library/marker_log.h"
#include "api/library/system_report.h"
#include "api/models/model_table.h"
#include "base/log.h"
#include "net/gige_engine.h"

namespace vandrel {

// The system report comes first, so that a log opened by a marker file starts
// with it.
void LibraryLoad() {
    LogSystemInfo(OwnLibraryPath());
    RegisterAllModels();
}

// The hot-plug watcher stops first, then the network engine's threads; both
// end before the log closes, so their last lines are written.
void LibraryUnload() {
    HotPlugStop();
    gige_fini();
    CloseLogFile();
}

}  // namespace vandrel
