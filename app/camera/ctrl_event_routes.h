#pragma once
// Where a camera event goes among the parameter panels: one row per code,
// each naming the panel setters it calls with the event's value. The codes
// the control panel handles itself (errors, warnings, exposure times shown
// once, the preview change, the countdown) are not rows here.
#include <QWidget>
#include <array>

#include "camera/camera_events.h"

class ZxCapturePanel;
class ZxColorPanel;
class ZxHistPanel;

// The panels current for the open camera; null where the camera has none.
struct ZxEventTargets {
    ZxCapturePanel* capture = nullptr;
    QWidget* exposure = nullptr;
    QWidget* whiteBalance = nullptr;
    ZxColorPanel* color = nullptr;
    ZxHistPanel* histogram = nullptr;
    QWidget* misc = nullptr;
};

struct ZxEventRoute {
    eEvent code;
    void (*apply)(const ZxEventTargets& targets, int value);
};

extern const std::array<ZxEventRoute, 11> kEventRoutes;

// Applies the row of `code`; false when the code has none.
bool routeEventToPanels(eEvent code, int value, const ZxEventTargets& targets);
