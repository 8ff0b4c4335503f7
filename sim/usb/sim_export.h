#pragma once
// Symbols of the simulator's test interface, exported beside libusb's own.
#define VANDREL_USBSIM_API __attribute__((visibility("default")))
