#pragma once
// The exposure page's two modal dialogs: "Exposure Time" (the time typed in
// milliseconds) and "Auto Exposure" (limits, policy, threshold and peak mode
// of automatic exposure).
#include <windows.h>

#include <optional>

#include "api/camera/camera_interfaces.h"

namespace vandrel::pages {

struct TypedTimeRequest {
    LANGID langId;
    ICam& cam;
    unsigned timeMin;
    unsigned timeMax;
    unsigned expoTime;  // shown when the camera cannot tell its actual time
};

// The time confirmed with OK (µs), nothing after Cancel.
std::optional<unsigned> RunExposureTimeDialog(HWND owner, const TypedTimeRequest& request);

// What the "Auto Exposure" dialog is handed.
struct AutoExpoRecord {
    LANGID langId;
    bool gainShown;
    HWND dialog;  // set by the dialog
    ICam* cam;
};

// True after OK, when the values have been written.
bool RunAutoExposureDialog(HWND owner, AutoExpoRecord& record);

}  // namespace vandrel::pages
