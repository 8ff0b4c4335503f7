#include "api/library/library_init.h"

#include "api/library/marker_log.h"
#include "api/library/system_report.h"
#include "api/models/model_table.h"
#include "base/log.h"

namespace vandrel {

// The system report comes first, so that a log opened by a marker file starts
// with it.
void LibraryLoad() {
    LogSystemInfo(OwnLibraryPath());
    RegisterAllModels();
}

void LibraryUnload() { CloseLogFile(); }

}  // namespace vandrel
