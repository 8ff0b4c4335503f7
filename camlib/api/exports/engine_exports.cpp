// Exports of the library-wide services: the USB hot-plug watcher, the
// network-camera engine start and the firmware update.
#include "api/exports/export_table.h"
#include "api/library/hot_plug.h"
#include "api/open/camera_id.h"
#include "api/open/network_engine.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API void Vandrelcam_HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    VANDREL_TRACE(Vandrelcam_HotPlug, reinterpret_cast<void*>(funHotPlug), ctxHotPlug);
    HotPlug(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT DllGigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    return EnableNetworkEngine(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT Vandrelcam_GigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug,
                                             void* ctxHotPlug) {
    return DllGigeEnable(funHotPlug, ctxHotPlug);
}

VANDRELCAM_API HRESULT Vandrelcam_Update(const char* id, const char* filePath,
                                         PVANDRELCAM_PROGRESS_CALLBACK funProgress,
                                         void* ctxProgress) {
    VANDREL_TRACE(Vandrelcam_Update, id, filePath, reinterpret_cast<void*>(funProgress),
                  ctxProgress);
    if (!id || !filePath) return E_POINTER;
    if (!*id || !*filePath) return E_INVALIDARG;
    const std::string normalised = NormalizeId(id);
    (void)normalised;
    static_assert(!kExport_Vandrelcam_Update.joined, "the update engine is not built yet");
    return E_NOTIMPL;
}

}  // extern "C"
