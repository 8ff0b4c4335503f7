#pragma once
// The callbacks a stream start installs: the data callbacks of push mode (one
// of four forms, plus the still-buffer provider) with their shared context,
// and the event callback with its own context. Pull mode is a start with an
// event callback and no frame callback.
#include "vandrelcam.h"

namespace vandrel {

// Data callback forms beyond the public ones: the full 64-byte frame
// information, the extended form and the still-buffer provider.
using DataCallbackV3 = void (*)(const void* data, const OrvixcamFrameInfo* info, int still,
                                void* context);
using DataCallbackExt = void (*)(const void* data, const OrvixcamImageHeader* header, int still,
                                 void* rawCopy, void* second, const OrvixcamFrameInfo* info,
                                 uint8_t pixelFormat, uint32_t fourcc, void* user, void* context);
using StillBufferProvider = void (*)(int still, void** buffer1, void** buffer2, void** buffer3,
                                     void* context);

struct StreamCallbacks {
    PVANDRELCAM_DATA_CALLBACK header = nullptr;  // the legacy bitmap-header form
    PVANDRELCAM_DATA_CALLBACK_V2 v2 = nullptr;
    DataCallbackV3 v3 = nullptr;
    DataCallbackExt ext = nullptr;
    StillBufferProvider stillBuffers = nullptr;
    void* dataContext = nullptr;
    PVANDRELCAM_EVENT_CALLBACK event = nullptr;
    void* eventContext = nullptr;

    bool AnyFrameCallback() const { return header || v2 || v3 || ext; }
    bool AnyCallback() const { return AnyFrameCallback() || event; }
    bool PullMode() const { return !AnyFrameCallback() && event; }
};

}  // namespace vandrel
