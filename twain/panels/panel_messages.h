#pragma once
// The messages between the camera device, the panel host and the panels, and
// the notification codes that travel as 0x8064's wParam.
#include <cstdint>

namespace vandrel::twain {

constexpr uint32_t kMsgPanelNotify = 0x8064;         // wParam: a PanelCode
constexpr uint32_t kMsgPanelToggled = 0x8067;        // wParam: the entry's key pointer
constexpr uint32_t kMsgHostScrollBarShown = 0x80C8;  // to the host's parent: re-lay out

enum PanelCode : int {
    kCodeLiveAgain = 0,
    kCodeCameraFailed = 1,
    kCodeZoomChanged = 2,
    kCodeStillStarts = 3,
    kCodeStillEnded = 4,
    kCodeCameraOpened = 5,
    kCodeDevicesChanged = 6,
    kCodeReread = 7,
    kCodeAntiFlickerChanged = 8,
    kCodeColourModeChanged = 9,
    kCodeFlatFieldEvent = 10,
    kCodeDarkFieldEvent = 11,
    kCodeExposureEvent = 12,
    kCodeWhiteBalanceEvent = 13,
    kCodeLevelRangeEvent = 14,
    kCodeHeaderClicked = 15,
    kCodeFormatChanged = 16,
    kCodeSamplingChanged = 17,
    kCodeNoCamera = 18,
    kCodeFixedPatternEvent = 19,
    kCodeLowNoiseChanged = 20,
};

}  // namespace vandrel::twain
