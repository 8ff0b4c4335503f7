#pragma once
// The open camera's secondary interfaces, found through QueryInterface; the
// camera counts no references, so nothing found is released.
#include "api/camera/camera_interfaces.h"

namespace vandrel::dshow {

template <typename Face>
Face* CameraFace(ICam* camera, const Iid& iid) {
    void* face = nullptr;
    if (!camera || camera->QueryInterface(iid, &face) < 0) return nullptr;
    return static_cast<Face*>(face);
}

inline IStillImage* StillImageOf(ICam* camera) {
    return CameraFace<IStillImage>(camera, kIidIStillImage);
}
inline IInternal* InternalOf(ICam* camera) {
    return CameraFace<IInternal>(camera, kIidIInternal);
}

}  // namespace vandrel::dshow
