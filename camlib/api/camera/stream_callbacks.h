#pragma once
// The callbacks a stream start installs: the data callbacks of push mode (one
// of four forms, plus the still-buffer provider) with their shared context,
// and the event callback with its own context. Pull mode is a start with an
// event callback and no frame callback. In place of an event callback a start
// may name a host window and a message: the events are then posted to it
// (the window-message route).
#include <cstring>

#include "vandrelcam.h"

namespace vandrel {

// Data callback forms beyond the ones every build exports: the 40-byte frame
// information (the Windows build's push mode V4), the extended form and the
// still-buffer provider.
using DataCallbackV3 = PVANDRELCAM_DATA_CALLBACK_V3;

// The leading 40 bytes of the frame information, as the V3 form takes them.
inline OrvixcamFrameInfoV3 LeadingInfoV3(const OrvixcamFrameInfo& info) {
    OrvixcamFrameInfoV3 v3;
    std::memcpy(&v3, &info, sizeof v3);
    return v3;
}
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
    void* window = nullptr;  // the host's window, or null
    uint32_t message = 0;    // the message number posted to it

    bool AnyFrameCallback() const { return header || v2 || v3 || ext; }
    bool AnyCallback() const { return AnyFrameCallback() || event; }
    bool PullMode() const { return !AnyFrameCallback() && event; }
};

}  // namespace vandrel
