#pragma once
// Symbols of the simulator's test interface, exported beside libusb's own.
// The Windows tree links the camera model statically into its test
// variants: nothing to export there.
#if defined(_WIN32)
#define VANDREL_USBSIM_API
#else
#define VANDREL_USBSIM_API __attribute__((visibility("default")))
#endif
