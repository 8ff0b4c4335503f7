#pragma once
// The library's camera behind a page's object, when the object is this
// module's capture filter: the operations past the filter's own camera
// interface (the model record, the device's own formats) are asked there.
#include <windows.h>

#include "api/camera/camera_interfaces.h"

namespace vandrel::pages {

// Null for an object that is not the filter, or a filter without a camera.
ICam* FilterHeldCamera(::IUnknown* object);

}  // namespace vandrel::pages
