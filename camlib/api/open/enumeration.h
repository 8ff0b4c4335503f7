#pragma once
// Enumeration of the connected cameras: the USB cameras of the model table
// first, then the network engine's cameras. Each call lists the devices anew;
// nothing is kept between calls. A list holds at most VANDRELCAM_MAX records
// and every name in it is NUL-terminated.
#include <vector>

#include "base/device_record.h"
#include "vandrelcam.h"

namespace vandrel {

// Appends one record per connected USB camera: each connected device with
// each matching model row (Linux: usb_cameras_linux.cpp); the cameras on the
// camera driver, then the WinUSB cameras (Windows: usb_cameras_windows.cpp).
void EnumUsbCameras(DeviceList& list);

// Completes `list` (network cameras, accessories dropped when asked, stored
// names when asked, " #n" or "(address)" on duplicate names); the count.
unsigned EnumBottomHalf(bool withNames, bool dropAccessories, DeviceList& list);

// The USB cameras and then the bottom half; empty on any failure inside.
DeviceList ListCameras(bool withNames, bool dropAccessories);

// The enumeration exports: the list copied into `array` (room for
// VANDRELCAM_MAX records) when given; the count, 0 on any failure inside.
unsigned EnumCameras(OrvixcamDeviceV2* array, bool withNames, bool dropAccessories);
unsigned EnumLegacy(OrvixcamDeviceLegacy* array);

// A record as the C interface hands it out: the same record where its texts
// are narrow; on Windows its texts widened (public_records_*.cpp).
void ToPublicRecord(const DeviceRecord& record, OrvixcamDeviceV2& out);

}  // namespace vandrel
