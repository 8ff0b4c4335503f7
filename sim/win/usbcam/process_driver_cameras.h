#pragma once
// The test variants' cameras: the process's one bus of simulated driver
// cameras, bound at link time in place of the system's device I/O and device
// inventory (process_driver_cameras.cpp defines Win32DeviceIo and
// Win32DeviceInventory, so a program or DLL that links it never reaches a
// real device). At its first listing or open it plugs the cameras VANDREL_USBSIM_CAMERAS
// lists in the process's environment ("Model09:pattern,Model03").
#include "sim/win/usbcam/driver_camera_bus.h"

namespace vandrel::winsim {

DriverCameraBus& ProcessDriverCameras();

}  // namespace vandrel::winsim
