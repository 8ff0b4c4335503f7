/*
 * Serves calls that name a camera by its identifier. The identifier is normalised first; a name
 * read then goes to GetNameById or, for a network identifier, to the running engine, while the 'I'
 * and 'M' records go to the engine alone. For those records, kind, length and pointer are checked
 * before the engine is looked up.
 */
#include "api/open/camera_by_id.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "api/open/camera_id.h"
#include "api/open/network_engine.h"
#include "base/log.h"
#include "usb/usb_names.h"

namespace vandrel {
namespace {

constexpr unsigned kAddressRecordLength = 49;
constexpr unsigned kHardwareAddressLength = 6;

// A network camera found by identifier, with the engine that knows it.
struct NetworkTarget {
    NetworkEngine* engine = nullptr;
    std::shared_ptr<NetCamera> camera;
};

// Without a running engine both members stay null; an unknown identifier leaves only the camera
// null. A non-null camera therefore implies an engine, so callers need to test the camera alone.
NetworkTarget FindNetworkCamera(const std::string& id) {
    NetworkTarget target;
    target.engine = RunningNetworkEngine();
    if (target.engine) target.camera = target.engine->LookupCamera(id.c_str());
    return target;
}

}  // namespace

HRESULT GetNameOfCamera(const char* id, char name[VANDRELCAM_NAME_LEN]) {
    if (!name) return E_POINTER;
    const std::string normalized = NormalizeId(id);
    if (!IsNetworkId(normalized)) {
        return GetNameById(normalized.c_str(), name);
    }
    NetworkEngine* engine = RunningNetworkEngine();
    // The two failures stay distinct here, whereas ReadNetworkId and WriteNetworkId answer
    // E_INVALIDARG for a missing engine too.
    if (!engine) return E_UNEXPECTED;
    const std::shared_ptr<NetCamera> camera = engine->LookupCamera(normalized.c_str());
    if (!camera) return E_INVALIDARG;
    // A longer name is cut to VANDRELCAM_NAME_LEN - 1 characters and still ends in a zero byte.
    std::snprintf(name, VANDRELCAM_NAME_LEN, "%s", camera->StoredName().c_str());
    return S_OK;
}

HRESULT PutNameOfCamera(const char* id, const char* name) {
    return PutNameById(NormalizeId(id).c_str(), name);
}

HRESULT ReadNetworkId(const char* id, char kind, unsigned length, void* buffer) {
    const std::string normalized = NormalizeId(id);
    int32_t engineKind = 0;
    if (kind == 'I') {
        // The length is a minimum when reading but must be exact when writing: 64 bytes for 'I'
        // pass here and fail in WriteNetworkId.
        if (length < kAddressRecordLength) return E_INVALIDARG;
        engineKind = 1;
    } else if (kind == 'M') {
        if (length < kHardwareAddressLength) return E_INVALIDARG;
    } else {
        return E_INVALIDARG;
    }
    if (!buffer) return E_POINTER;
    NetworkTarget target = FindNetworkCamera(normalized);
    if (!target.camera) return E_INVALIDARG;
    return target.engine->ReadGigeId(*target.camera, engineKind, buffer, length, 90);
}

HRESULT WriteNetworkId(const char* id, char kind, unsigned length, const void* data) {
    const std::string normalized = NormalizeId(id);
    uint32_t engineKind = 0;
    // 'I' becomes 1 and 'M' keeps the initial 0. An 'I' of the wrong length also ends in the
    // E_INVALIDARG branch, since its kind is not 'M'.
    if (kind == 'I' && length == kAddressRecordLength)
        engineKind = 1;
    else if (!(kind == 'M' && length == kHardwareAddressLength))
        return E_INVALIDARG;
    if (!data) return E_POINTER;
    NetworkTarget target = FindNetworkCamera(normalized);
    if (!target.camera) return E_INVALIDARG;
    return target.engine->WriteGigeId(*target.camera, engineKind, data, length, 1, 190);
}

}  // namespace vandrel
