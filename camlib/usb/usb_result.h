#pragma once
// The one mapping from libusb status codes to the library's result codes.
#include "vandrelcam.h"

struct libusb_transfer;

namespace vandrel {

// 0 and positive counts are success (S_OK); negative libusb codes map to HRESULTs.
HRESULT UsbStatusToHresult(int status);

// A finished transfer as a synchronous call's result: the bytes moved when it
// completed, else the libusb error of its completion status.
int TransferResult(const libusb_transfer& transfer);

// Log name of a transfer completion status ("completed", "stall" ...).
const char* TransferStatusName(int status);

}  // namespace vandrel
