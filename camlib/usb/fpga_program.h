#pragma once
// Programming a camera's FPGA from a programming image through its SPI port:
// programming mode on, the device id read and checked, the image's kind,
// check value and device id checked, the action run, the device released and
// programming mode off again, also on failure.
#include <cstdint>

#include "usb/cusb.h"

namespace vandrel {

// Actions: 1, 2 check only (and fail); 3 programs the component range of the
// header from data block 9; 4, 5, 6 program every component from data block 8
// (mode arguments 1, 2, 0); 7 reads the device's digest state.
constexpr uint8_t kFpgaActionFirst = 1;
constexpr uint8_t kFpgaActionLast = 7;

// 0 when the action ran without failure, else 0x80004005; an error of the
// programming-mode request itself is answered as it is. An image whose
// structure does not hold is refused before anything is sent.
HRESULT ProgramFpgaImage(CUsb& usb, uint8_t action, const uint8_t* image, uint32_t length,
                         PVANDRELCAM_PROGRESS_CALLBACK callback, void* context);

}  // namespace vandrel
