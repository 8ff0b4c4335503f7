/*
 * Makes the three enums known by name to queued connections.
 */
#include "camera/base/camera_events.h"

void registerCameraEventTypes() {
    qRegisterMetaType<eEvent>("eEvent");
    qRegisterMetaType<eErrors>("eErrors");
    qRegisterMetaType<eWarnings>("eWarnings");
}
