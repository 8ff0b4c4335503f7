#pragma once
// Enumeration of the connected cameras: the USB cameras of the model table
// first, then the network engine's cameras. Each call lists the devices anew;
// nothing is kept between calls. A list holds at most VANDRELCAM_MAX records
// and every name in it is NUL-terminated.
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

using DeviceList = std::vector<OrvixcamDeviceV2>;

// Appends one record per connected USB device and matching model row.
void EnumUsbCameras(DeviceList& list);

// Completes `list` (network cameras, accessories dropped when asked, stored
// names when asked, " #n" or "(address)" on duplicate names) and copies it
// into `array` (room for VANDRELCAM_MAX records) when given; the count.
unsigned EnumBottomHalf(OrvixcamDeviceV2* array, bool withNames, bool dropAccessories,
                        DeviceList& list);

// Every camera, accessories included, without stored names.
unsigned EnumDevices(OrvixcamDeviceV2* array);

// The enumeration exports: 0 on any failure inside.
unsigned EnumCameras(OrvixcamDeviceV2* array, bool withNames, bool dropAccessories);
unsigned EnumLegacy(OrvixcamDeviceLegacy* array);

}  // namespace vandrel
