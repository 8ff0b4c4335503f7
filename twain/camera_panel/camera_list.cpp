/*
 * Compares camera enumerations and decides from identifiers what the list selects and whether a
 * choice opens a camera. A camera is recognized by its identifier, since its position can differ
 * between enumerations.
 */
#include "twain/camera_panel/camera_list.h"

#include <cstring>
#include <string>

namespace vandrel::twain {
namespace {

bool SameId(const VANDRELCAM_IDCHAR* a, const VANDRELCAM_IDCHAR* b) {
    using Traits = std::char_traits<VANDRELCAM_IDCHAR>;
    const size_t la = Traits::length(a), lb = Traits::length(b);
    return la == lb && Traits::compare(a, b, la) == 0;
}

bool HasId(const OrvixcamDeviceV2* camera) {
    return camera && camera->id[0] != 0;
}

}  // namespace

// The comparison is bytewise, so a difference behind an identifier's terminator also counts as a
// change. Neither count may exceed kMaxCameras.
bool SameCameras(const CameraList& a, const CameraList& b) {
    return a.count == b.count &&
           std::memcmp(a.records.data(), b.records.data(), sizeof(OrvixcamDeviceV2) * a.count) == 0;
}

std::optional<unsigned> FindCamera(const CameraList& list, const VANDRELCAM_IDCHAR* id) {
    for (unsigned i = 0; i < list.count && i < kMaxCameras; ++i)
        if (SameId(list.records[i].id, id)) return i;
    return std::nullopt;
}

std::optional<unsigned> SelectionAfterEnumeration(const CameraList& list,
                                                  const OrvixcamDeviceV2* current) {
    // A camera that is gone gives no selection, not the first entry.
    if (HasId(current)) return FindCamera(list, current->id);
    return 0;
}

bool ChoiceOpensCamera(const CameraList& list, int index, const OrvixcamDeviceV2* openCamera) {
    // The negative check must precede the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<unsigned>(index) >= list.count) return false;
    return !(openCamera && SameId(list.records[index].id, openCamera->id));
}

}  // namespace vandrel::twain
