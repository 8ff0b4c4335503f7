#pragma once
// The camera device as the settings panels see it.
#include "api/camera/camera_interfaces.h"

namespace vandrel::twain {

class CameraPanelDevice;
class SourceSwitches;

class PanelDevice {
  public:
    // A camera is open.
    virtual bool HasCamera() const = 0;
    // The open camera's object, through which the panels set and read it;
    // null while no camera is open.
    virtual ICam* Camera() { return nullptr; }
    // The device's face for the camera panel; null when it has none.
    virtual CameraPanelDevice* AsCameraPanelDevice() { return nullptr; }
    // The data source's own settings, which the Global panel changes; null
    // when the device was given none.
    virtual SourceSwitches* Switches() { return nullptr; }

  protected:
    ~PanelDevice() = default;
};

}  // namespace vandrel::twain
