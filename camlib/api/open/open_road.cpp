/*
 * Turns an identifier into an open camera object, or null. OpenCamera sorts out the empty and
 * marker-only forms, which OpenHelper resolves to the first enumerated camera; every road then
 * leads to OpenInternal, which splits off the parameters and picks the network or the USB branch.
 * Each branch finds the model, makes the settings object from the model name and the parameters,
 * and has the camera object built with it. A unique_ptr owns the object until the final release;
 * after that the caller does.
 */
#include "api/open/open_road.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "api/camera/base_impl.h"
#include "api/models/model_catalog.h"
#include "api/open/camera_id.h"
#include "api/open/enumeration.h"
#include "api/open/network_engine.h"
#include "api/open/usb_model_of_id.h"
#include "base/log.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

BaseImpl* OpenNetworkCamera(const OpenRequest& request) {
    NetworkEngine* engine = RunningNetworkEngine();
    if (!engine) return nullptr;
    std::shared_ptr<NetCamera> camera = engine->LookupCamera(request.id.c_str());
    if (!camera) return nullptr;
    VLOG_DEBUG("%s: ip = %s, pdate = %s, oem = %s, model = %s", "new_gcam",
               camera->Address().c_str(), camera->ProductionDate().c_str(), camera->Oem().c_str(),
               camera->ModelText().c_str());
    const OrvixcamModelInfo* model = camera->Model();
    if (!model) {
        // The model table had no row left for it.
        VLOG_ERROR("%s: no model entry, model = %s", "new_gcam", camera->ModelText().c_str());
        return nullptr;
    }
    const OrvixcamResolution first = model->res[0];
    const uint32_t frameBytes = NetworkFrameBufferSize(*model, camera->TrailerBytes());
    // Zero means that the model lists no resolution or that a frame size would not fit 32 bits, so
    // no camera is built.
    if (frameBytes == 0) {
        VLOG_ERROR("%s: bad resolution, %u x %u", "new_gcam", first.width, first.height);
        return nullptr;
    }
    auto cfg = std::make_unique<Implcfg>(camera->ModelName(), request.params.c_str());
    std::unique_ptr<BaseImpl> object = engine->BuildCamera(camera, std::move(cfg), frameBytes);
    if (!object) return nullptr;
    object->FirstOpen();  // its result stays with the device; start reports it
    VLOG_DEBUG("%s: h = %p", "new_gcam", static_cast<void*>(object.get()));
    return object.release();
}

BaseImpl* OpenUsbCamera(const OpenRequest& request) {
    const std::optional<ModelRow> row = UsbModelOfId(request.id);
    // A row may exist without a factory; such a model cannot be built and fails like an unknown
    // id.
    if (!row || !row->factory) {
        VLOG_ERROR("%s: h = nullptr", "OpenInternal");
        return nullptr;
    }
    VLOG_DEBUG("%s: %s, %s", "OpenInternal", row->displayName ? row->displayName : "",
               row->designation ? row->designation : "");
    auto cfg = std::make_unique<Implcfg>(row->displayName, request.params.c_str());
    std::unique_ptr<BaseImpl> object = row->factory(request.id.c_str(), std::move(cfg), row->info);
    VLOG_DEBUG("%s: h = %p", "OpenInternal", static_cast<void*>(object.get()));
    return object.release();
}

}  // namespace

// The conversion to ICam comes before HandleOf because the address of a base can differ from the
// object's own; null stays null.
HVandrelcam HandleOfCamera(BaseImpl* camera) {
    return camera ? HandleOf(static_cast<ICam*>(camera)) : nullptr;
}

BaseImpl* OpenInternal(const char* id) {
    VLOG_DEBUG("%s: %s", "OpenInternal", id ? id : "");
    if (!id || !*id) {
        VLOG_ERROR("%s: h = nullptr", "OpenInternal");
        return nullptr;
    }
    // A std::exception thrown while splitting or building ends here as null, and unwinding frees
    // whatever the branches still held in smart pointers.
    try {
        const OpenRequest request = SplitOpenId(id);
        if (request.hadParams)
            VLOG_DEBUG("%s: camId = %s, param = %s", "OpenInternal", request.id.c_str(),
                       request.params.c_str());
        return IsNetworkId(request.id) ? OpenNetworkCamera(request) : OpenUsbCamera(request);
    } catch (const std::exception& e) {
        VLOG_ERROR("%s: ex = %s", "OpenInternal", e.what());
        return nullptr;
    }
}

BaseImpl* OpenHelper(char marker) {
    const DeviceList list = ListCameras(false, false);
    if (list.empty()) {
        VLOG_ERROR("%s: no device found", "OpenHelper");
        return nullptr;
    }
    // A zero marker needs its own path: printed through %c it would put the terminator first and
    // leave an empty id.
    if (!marker) return OpenInternal(list[0].id);
    char id[128];
    std::snprintf(id, sizeof id, "%c%s", marker, list[0].id);
    return OpenInternal(id);
}

BaseImpl* OpenCamera(const char* id) {
    if (!id || !*id) return OpenHelper(0);
    // Only a marker standing alone means the first camera; "@" followed by more text goes to
    // OpenInternal whole.
    if ((id[0] == '@' || id[0] == '$') && id[1] == '\0') return OpenHelper(id[0]);
    return OpenInternal(id);
}

BaseImpl* OpenByIndex(unsigned index) {
    // The list is built anew, so the index counts in the order found by this call, not in a list
    // the caller fetched earlier.
    const DeviceList list = ListCameras(false, false);
    return index < list.size() ? OpenInternal(list[index].id) : nullptr;
}

}  // namespace vandrel
