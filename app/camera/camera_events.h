#pragma once
// Codes that the camera wrappers send to the control panel and that the
// control panel reports to the main window.
#include <QMetaType>

// What a camera wrapper reports to the control panel.
enum eEvent : int {
    EventError = 0,    // the code is an eErrors
    EventWarning = 1,  // the code is an eWarnings
};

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

Q_DECLARE_METATYPE(eErrors)
Q_DECLARE_METATYPE(eWarnings)
