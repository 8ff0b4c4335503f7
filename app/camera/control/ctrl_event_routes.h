#pragma once
// Where a camera event goes among the parameter panels: one row per code,
// each naming the panel setters it calls with the event's value. The codes
// the control panel handles itself (errors, warnings, exposure times shown
// once, the preview change, the countdown) are not rows here.
#include <QWidget>
#include <array>

#include "camera/base/camera_events.h"

class ZxBitdepthPanel;
class ZxCapturePanel;
class ZxChromaPanel;
class ZxColorPanel;
class ZxDfcPanel;
class ZxExpPanel;
class ZxFlipPanel;
class ZxFramePanel;
class ZxGainPanel;
class ZxHistPanel;
class ZxMiscPanel;
class ZxPowerPanel;
class ZxSamplePanel;
class ZxTecPanel;
class ZxWBPanel;

// The panels current for the open camera (the chosen variant where a panel
// has several); null where the control panel has none.
struct ZxEventTargets {
    ZxCapturePanel* capture = nullptr;
    ZxExpPanel* exposure = nullptr;
    ZxWBPanel* whiteBalance = nullptr;
    ZxColorPanel* color = nullptr;
    ZxPowerPanel* power = nullptr;
    ZxFramePanel* frameRate = nullptr;
    ZxChromaPanel* chroma = nullptr;
    ZxFlipPanel* flip = nullptr;
    ZxSamplePanel* sampling = nullptr;
    ZxBitdepthPanel* bitDepth = nullptr;
    ZxHistPanel* histogram = nullptr;
    ZxDfcPanel* darkField = nullptr;
    ZxTecPanel* cooling = nullptr;
    ZxMiscPanel* misc = nullptr;
    ZxGainPanel* gain = nullptr;
};

struct ZxEventRoute {
    eEvent code;
    void (*apply)(const ZxEventTargets& targets, int value);
};

constexpr size_t kEventRouteCount = 26;
extern const std::array<ZxEventRoute, kEventRouteCount> kEventRoutes;

// Applies the row of `code`; false when the code has none.
bool routeEventToPanels(eEvent code, int value, const ZxEventTargets& targets);

// An exposure time shown on the exposure and capture panels: the label
// alone (event 6), or the sliders at the time's position too (event 10 and
// the exposure slots).
void showExpTimeLabel(const ZxEventTargets& targets, unsigned time);
void showExpTime(const ZxEventTargets& targets, unsigned time, int sliderPosition);
