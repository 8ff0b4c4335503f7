#pragma once
// The simulated camera model a name stands for ("Model09"), as a host
// program's camera list names it: its product id and firmware revision as it
// sits on the bus, and its profile showing the photograph or the exact ramp
// pattern. Free of any bus, so every bus of the simulator (libusb's, the
// Windows device-I/O seam's) plugs the same models.
#include <cstdint>
#include <memory>
#include <string>

#include "sim/usb/camera_profile.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

enum class CameraLook : uint8_t { kScene, kPattern };

struct NamedCamera {
    uint16_t productId = 0;
    uint16_t revision = 0;
    bool usb3 = false;  // the model's USB 3 row, when it has one
    std::shared_ptr<CameraProfile> profile;
};

// An entry of a camera list, "name" or "name:look": what a listed camera's
// frames show, the photograph (the default) or with ":pattern" the exact ramp
// pattern, for host programs that check what they receive. False for a look
// of another name (`lookText` then holds it).
VANDREL_USBSIM_API bool SplitCameraEntry(const std::string& entry, std::string& name,
                                         std::string& lookText, CameraLook& look);

// False for a name that no simulated model bears.
VANDREL_USBSIM_API bool NamedModelCamera(const std::string& name, CameraLook look,
                                         NamedCamera& camera);

}  // namespace vandrel::usbsim
