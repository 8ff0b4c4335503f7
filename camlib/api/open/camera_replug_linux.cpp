/*
 * Hands the normalised identifier to the USB layer's replug.
 */
#include "api/open/camera_by_id.h"
#include "api/open/camera_id.h"
#include "usb/usb_replug.h"

namespace vandrel {

HRESULT ReplugCamera(const char* id) {
    return ReplugById(NormalizeId(id).c_str());
}

}  // namespace vandrel
