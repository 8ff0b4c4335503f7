#pragma once
// The one mapping from libusb status codes to the library's result codes.
#include "vandrelcam.h"

namespace vandrel {

// 0 and positive counts are success (S_OK); negative libusb codes map to HRESULTs.
HRESULT UsbStatusToHresult(int status);

}  // namespace vandrel
