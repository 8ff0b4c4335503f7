#pragma once
// The camera's update interface as the flash routines and the update engine
// use it: flash blocks, flash status and erase, program modes, the restart
// and reset requests, the I2C firmware transfer and the FPGA programming.
// The camera object implements it (its IUpdate interface) over vendor
// requests on a USB camera and over the flash access of a network camera.
#include <cstdint>

#include "vandrelcam.h"

namespace vandrel {

class UpdatePort {
  public:
    // Writes `length` bytes at flash `address` (USB: in 256-byte units).
    virtual HRESULT WriteFlashBlock(const void* data, uint32_t length, uint32_t address) = 0;
    // 0 when the flash is idle, 0x8000000A while it is busy (or the status
    // could not be read).
    virtual HRESULT QueryFlashStatus() = 0;
    // 0 the firmware flash, 1 the FPGA flash (USB cameras only).
    virtual HRESULT SetProgramMode(uint8_t mode) = 0;
    // The device reset after an update (request 0x30).
    virtual HRESULT SendUpdateRequest30() = 0;
    // After 30 ms the restart from the FPGA flash (request 0xFE; USB only).
    virtual HRESULT SendUpdateRequestFE() = 0;
    // Reads `length` bytes at flash `address`: the byte count (0 when the
    // camera sent more than asked), or a negative HRESULT.
    virtual HRESULT ReadFlashBlock(void* buffer, uint32_t length, uint32_t address) = 0;
    // Erases flash sector `index` (USB), or the whole firmware flash and waits
    // until it is idle (network).
    virtual HRESULT PollFlashStatus(uint8_t index) = 0;
    // The I2C firmware transfer: `length` on success, 0 when a chunk came
    // short, or a negative HRESULT.
    virtual HRESULT bFWWrite(uint32_t length, const void* data) = 0;
    virtual HRESULT bFWRead(uint32_t length, void* buffer) = 0;
    // The device's version-and-date text into `text` of `size` bytes.
    virtual HRESULT get_DeviceBuildVersion(char* text, uint32_t size) = 0;
    // Programs the FPGA from the programming image of `length` bytes through
    // its SPI port (`action` 1..7; the update programs with 4): 0 or
    // 0x80004005. Progress 0..99 goes to the callback.
    virtual HRESULT ProgramFpga(uint8_t action, const uint8_t* image, uint32_t length,
                                PVANDRELCAM_PROGRESS_CALLBACK callback, void* context) = 0;

  protected:
    ~UpdatePort() = default;
};

}  // namespace vandrel
