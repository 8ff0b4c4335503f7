#pragma once
// The parameter slots of a USB camera that move one value into the camera:
// which library call takes it, where the value is kept and which event
// echoes it back to the panels.
#include "camera/base/camera_events.h"
#include "common/camera_param.h"
#include "vandrelcam.h"

namespace ucam {

enum SlotId : int {
    kSlotExpTarget,
    kSlotExpTime,
    kSlotExpGain,
    kSlotHue,
    kSlotSaturation,
    kSlotBrightness,
    kSlotContrast,
    kSlotGamma,
    kSlotLightFrequency,
    kSlotFrameSpeed,
    kSlotBinSkip,
    kSlotBitDepth,
    kSlotConvGain,
    kSlotDenoise,
    kSlotFan,
    kSlotFocus,
    kSlotLight,
    kSlotCount
};

// When a slot acts at all.
enum class Guard {
    Always,
    NotMinusOne,  // -1 is the panels' "nothing chosen"
    Enabled,      // only when the camera has the parameter
    InRange,      // only for a value within the slot's range
};

struct SlotSpec {
    const char* name;  // the slot's name, for tests and traces
    stParam CameraParam::*slot;
    HRESULT (*put)(HVandrelcam handle, int value);
    int event;        // the eEvent echoed, -1 for none
    bool eventFirst;  // the echo goes before the library call
    Guard guard;
};

extern const SlotSpec kSlots[kSlotCount];

}  // namespace ucam
