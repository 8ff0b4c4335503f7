#pragma once
// The model-table row of a USB camera identifier (without marker and
// parameters), by the platform's identifier forms: "zx-bus-address-vid-pid"
// on Linux (usb_model_of_id_linux.cpp); on Windows a WinUSB device path or
// "instance-product id" of the camera driver (usb_model_of_id_windows.cpp).
// The first row that lists its ids; nothing (logged) when the identifier
// has no such form or no row lists them.
#include <optional>
#include <string>

#include "api/models/model_catalog.h"

namespace vandrel {

std::optional<ModelRow> UsbModelOfId(const std::string& id);

}  // namespace vandrel
