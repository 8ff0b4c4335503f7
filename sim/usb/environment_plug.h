#pragma once
// Cameras plugged from the environment, for host programs that load the
// simulator in place of libusb but cannot call its test interface (the
// sample program of scripts/run): VANDREL_USBSIM_CAMERAS is a comma-separated
// list of the names PlugNamed knows ("Model09", "Model01,Model06:pattern"),
// each plugged once (PlugListed), on bus 1 from address 1 on, as a USB 3 camera
// when the model has a USB 3 row. Their frames show the photograph; an entry
// with ":pattern" shows the exact ramp pattern instead.

namespace vandrel::usbsim::detail {

// Plugs the listed cameras the first time it is called; later calls do
// nothing. Unknown names are reported on stderr and skipped.
void PlugFromEnvironmentOnce();

}  // namespace vandrel::usbsim::detail
