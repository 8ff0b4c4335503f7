#include "api/library/library_path.h"
#include "api/library/platform_start.h"
#include "api/library/system_report.h"
#include "net/gige_engine.h"

namespace vandrel {

void PlatformStartUp() {
    LogSystemInfo(OwnLibraryPath());
}

void PlatformShutDown() {
    gige_fini();
}

}  // namespace vandrel
