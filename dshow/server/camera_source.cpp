/*
 * Enumerates afresh on each call; the returned name does not depend on the local list.
 */
#include "dshow/server/camera_source.h"

namespace vandrel::dshow {

const win::WCHAR* CameraModelName(CameraSource& source, unsigned index) {
    const std::vector<CameraEntry> cameras = source.Enumerate();
    return index < cameras.size() ? cameras[index].modelName : nullptr;
}

}  // namespace vandrel::dshow
