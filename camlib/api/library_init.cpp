#include "api/library_init.h"

#include "api/marker_log.h"
#include "api/system_report.h"
#include "base/log.h"

namespace vandrel {

void LibraryLoad() { LogSystemInfo(OwnLibraryPath()); }

void LibraryUnload() { CloseLogFile(); }

}  // namespace vandrel
