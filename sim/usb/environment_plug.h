#pragma once
// Cameras plugged from the environment, for host programs that load the
// simulator in place of libusb but cannot call its test interface (the
// sample program of scripts/run): VANDREL_USBSIM_CAMERAS is a comma-separated
// list of family A direct-attached designations ("Model09", "Model01,Model06").
// Each is plugged once, on bus 1 from address 1 on, as a USB 3 camera when
// the model has a USB 3 row. Their frames show a ramp.

namespace vandrel::usbsim::detail {

// Plugs the listed cameras the first time it is called; later calls do
// nothing. Unknown names are reported on stderr and skipped.
void PlugFromEnvironmentOnce();

}  // namespace vandrel::usbsim::detail
