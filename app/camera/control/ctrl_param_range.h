#pragma once
// The open camera's parameters into the exposure, white-balance and single
// panels at set-up: which controls it has, their ranges and their values.
// The capture and colour panels are filled by the control panel itself.
#include "camera/control/ctrl_event_routes.h"

class ZxCamera;

// `exposureLimit` is the largest exposure time offered (5 s on a trigger
// camera). Absent panels are skipped.
void setPanelRanges(const ZxEventTargets& panels, ZxCamera& camera, long long exposureLimit);
