#pragma once
// The transport side of one USB device, the part of CUsb that differs by
// platform. CUsb is built on it and gives each of its transport operations
// (open and close of the device, control requests, the bulk frame read,
// pipes) one body per platform: over libusb in the Linux tree
// (*_linux.cpp), none yet in the Windows tree, where no camera is listed and
// none opens until the Windows USB transport comes (*_windows.cpp).
#include <cstdint>

namespace vandrel {

// Bulk transfers one device keeps in flight at most.
constexpr uint32_t kUsbTransferSlots = 26;

}  // namespace vandrel

#if defined(_WIN32)
#include "usb/usb_link_windows.h"
#else
#include "usb/usb_link_libusb.h"
#endif
