// Exports of the library-wide services still to come: the USB hot-plug
// watcher, the network-camera engine start and the firmware update. Each
// keeps its trace line and its argument checks; the service answers
// 0x80004001 until it exists.
#include "api/exports/export_table.h"
#include "api/open/camera_id.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API void Vandrelcam_HotPlug(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    VANDREL_TRACE(Vandrelcam_HotPlug, reinterpret_cast<void*>(funHotPlug), ctxHotPlug);
    static_assert(!kExport_Vandrelcam_HotPlug.joined, "the watcher is not built yet");
}

VANDRELCAM_API HRESULT DllGigeEnable(PVANDRELCAM_HOTPLUG_CALLBACK funHotPlug, void* ctxHotPlug) {
    (void)funHotPlug, (void)ctxHotPlug;
    static_assert(!kExport_DllGigeEnable.joined, "the engine start is not built yet");
    return E_NOTIMPL;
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
