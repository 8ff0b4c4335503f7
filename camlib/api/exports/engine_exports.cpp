// Exports of the library-wide services: the USB hot-plug watcher, the
// network-camera engine start and the firmware update.
#include "api/exports/export_table.h"
#include "api/exports/id_argument.h"
#include "api/library/hot_plug.h"
#include "api/library/library_path.h"
#include "api/open/camera_id.h"
#include "api/open/network_engine.h"
#include "api/open/update_road.h"
#include "settings/firmware/scramble_key.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API void Vandrelcam_HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    // A function pointer does not convert to void* implicitly, hence the cast for the trace line.
    VANDREL_TRACE(Vandrelcam_HotPlug, reinterpret_cast<void*>(funHotPlug), ctxHotPlug);
    HotPlug(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT DllGigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    return EnableNetworkEngine(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT Vandrelcam_GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug,
                                             void* ctxHotPlug) {
    // Forwards to the other export, so both names start the engine in the same way.
    return DllGigeEnable(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT Vandrelcam_Update(const VANDRELCAM_IDCHAR* idText, const char* filePath,
                                         PVANDRELCAM_PROGRESS_CALLBACK funProgress,
                                         void* ctxProgress) {
    const IdArgument id(idText);
    // Tracing comes before the checks, so a null path is replaced by an empty text and the
    // identifier is taken from text() and not from get().
    VANDREL_TRACE(Vandrelcam_Update, id.text(), filePath ? filePath : "",
                  reinterpret_cast<void*>(funProgress), ctxProgress);
    // Null arguments give E_POINTER, empty ones E_INVALIDARG. The null test has to come first,
    // because the next line reads the first character of both.
    if (!id.get() || !filePath) return E_POINTER;
    if (!*id.get() || !*filePath) return E_INVALIDARG;
    // The key-stream setting of update files lies beside the library.
    const std::string keyFile = FolderOf(OwnLibraryPath()) + kScrambleKeyFileName;
    return RunFirmwareUpdate(NormalizeId(id.get()), filePath, funProgress, ctxProgress, keyFile);
}

}  // extern "C"
