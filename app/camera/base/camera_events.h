#pragma once
// Codes that the camera wrappers send to the control panel and that the
// control panel reports to the main window.
#include <QMetaType>

// What a camera wrapper reports through sendEvent; the int beside it is the
// value. Codes 8 and 11 are never sent.
enum eEvent : int {
    EventError = 0,              // value: an eErrors
    EventWarning = 1,            // value: an eWarnings
    EventDfcLost = 2,            // dark-field correction dropped
    EventAutoExposure = 3,       // 0 off, other on
    EventAutoExpoTarget = 4,     // target
    EventLowLight = 5,           // 0 off, other on
    EventExpTimeLabel = 6,       // exposure time
    EventGainLabel = 7,          // gain in percent
    EventGain = 9,               // gain in percent
    EventExpTime = 10,           // exposure time
    EventAutoWhiteBalance = 12,  // state
    EventWhiteBalanceMode = 13,  // 0 manual gains, 1 automatic, 2 from the region
    EventTint = 14,
    EventTemperature = 15,
    EventRedGain = 16,
    EventGreenGain = 17,
    EventBlueGain = 18,
    EventHue = 19,
    EventSaturation = 20,
    EventGamma = 21,
    EventContrast = 22,
    EventBrightness = 23,
    EventColorMode = 24,         // colour or monochrome histogram
    EventHistogramChannel = 25,  // channel in the low byte
    EventPreviewResChanged = 26,
    EventLightFrequency = 27,  // frequency index
    EventBinning = 28,
    EventSharpness = 29,
    EventDenoise = 30,
    EventTriggerFinished = 31,
    EventRedrawPanel = 32,  // 0 capture, 1 exposure, 2 white balance, 3 colour, 4 misc
    EventCountdown = 33,    // seconds
};

// True for the codes a wrapper may send; 8, 11 and anything outside 0 to 33
// are not events.
constexpr bool isCameraEvent(int code) {
    return code >= EventError && code <= EventCountdown && code != 8 && code != 11;
}

enum eErrors : int {
    ErrorOpen = 0,         // opening the camera failed
    ErrorPreviewRes = 1,   // changing the preview resolution failed
    ErrorRemoved = 2,      // the camera was removed
    ErrorDevice = 3,       // the camera reported a device error
    ErrorCapture = 4,      // a capture failed
    ErrorRecordStart = 5,  // recording failed to start
    ErrorRecordEnded = 6,  // recording ended with an error
};

enum eWarnings : int {
    WarningTimeRange = 0,  // the exposure or trigger time is out of range
    WarningMakePath = 1,   // the folder for saving cannot be made
};

Q_DECLARE_METATYPE(eEvent)
Q_DECLARE_METATYPE(eErrors)
Q_DECLARE_METATYPE(eWarnings)

// Registers "eEvent" so that sendEvent can be queued between threads.
void registerCameraEventTypes();
