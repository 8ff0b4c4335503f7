// The export of the Windows builds alone: the device-node chain above a
// camera.
#include <exception>

#include "api/exports/export_table.h"
#include "base/log.h"
#include "vandrelcam.h"
#include "win/device_stack.h"
#include "win/win32/win32_services.h"

// Callers size their array by the public constants, while the copying code works to the layer's
// own, so changing one pair alone has to stop the build.
static_assert(VANDRELCAM_STACK_LINES == vandrel::win::kStackLines &&
                  VANDRELCAM_STACK_LINE_LEN == vandrel::win::kStackLineChars,
              "the documented limits are the layer's");

extern "C" {

VANDRELCAM_WINDOWS_API void DllDumpStack(const wchar_t* id,
                                         wchar_t* lines[VANDRELCAM_STACK_LINES]) {
    using namespace vandrel;
    // A null or empty id returns quietly and leaves the caller's lines untouched.
    if (!id || !*id) return;
    try {
        win::CopyStackLines(win::DeviceStackLines(win::Win32ConfigManager(), id), lines);
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "DllDumpStack", e.what());
    }
}

}  // extern "C"
