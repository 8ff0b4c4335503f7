#pragma once
// The descriptors a profile shows beyond the device descriptor: its
// configuration (interfaces, class-specific and endpoint descriptors) and its
// product string, served through libusb's descriptor calls.
#include <cstdint>

namespace vandrel::usbsim::detail {

struct SimDevice;

// The string index of the product string, when the profile has one.
constexpr uint8_t kProductStringIndex = 2;

// Under the lock: whether the device's configuration declares `interface`
// (interface 0 always exists).
bool DeclaresInterface(const SimDevice& device, int interface);

}  // namespace vandrel::usbsim::detail
