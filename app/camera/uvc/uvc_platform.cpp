#include "camera/uvc/uvc_platform.h"

#include "camera/uvc/uvc_v4l2_backend.h"

UvcPlatform defaultUvcPlatform() {
    static UvcV4l2Backend* backend = new UvcV4l2Backend;  // lives as long as the process
    return {*backend, makeUvcV4l2Transport};
}
