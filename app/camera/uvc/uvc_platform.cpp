#include "camera/uvc/uvc_platform.h"

#include "camera/uvc/uvc_generator_backend.h"

UvcPlatform defaultUvcPlatform() {
    static UvcGeneratorBackend* backend = new UvcGeneratorBackend;  // lives as long as the process
    return {*backend, makeUvcControlTransport};
}
