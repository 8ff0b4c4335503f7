/*
 * Gets from a page's object to the camera inside the capture filter, by way of an interface that
 * identifies the filter.
 */
#include "dshow/pages/win32/misc_held_camera.h"

#include "dshow/filter/win32/capture_filter.h"

namespace vandrel::pages {

ICam* FilterHeldCamera(::IUnknown* object) {
    if (!object) return nullptr;
    // Only the capture filter answers the filter's own IAdvanced.
    void* face = nullptr;
    if (FAILED(object->QueryInterface(dshow::kIidIAdvanced, &face)) || !face) return nullptr;
    auto* advanced = static_cast<dshow::IAdvanced*>(face);
    dshow::CCamera* filter = static_cast<dshow::CCamera*>(advanced);
    ICam* camera = filter->FilterCamera();
    // Gives back only the reference QueryInterface took; none is added here for the returned
    // camera.
    advanced->Release();
    return camera;
}

}  // namespace vandrel::pages
