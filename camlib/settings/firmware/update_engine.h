#pragma once
// The firmware update engine: checks the update file, opens the camera, checks
// that the file is meant for its model and hardware, writes the firmware and
// the FPGA image through the transport the file names, verifies what it wrote,
// reports progress and resets the camera.
//
// The file's integrity check is an unkeyed digest: it finds damage, not a
// forged file. Whoever can hand the library a file can have it flashed.
#include <cstdint>
#include <string>

#include "settings/firmware/flash_status.h"
#include "settings/firmware/update_target.h"
#include "vandrelcam.h"

namespace vandrel {

struct UpdateRequest {
    std::string id;       // normalised camera identifier
    std::string path;     // update file
    std::string keyFile;  // where the key-stream setting lies
    PVANDRELCAM_PROGRESS_CALLBACK callback = nullptr;
    void* context = nullptr;
};

// Waits of the engine, in ms.
constexpr uint32_t kRetryPauseMs = 5000;   // before the second pass
constexpr uint32_t kSettlePauseMs = 2000;  // after a good pass
constexpr uint32_t kStepPauseMs = 10;
// LED 0 while the camera is written.
constexpr uint16_t kLedBlink = 2;
constexpr uint16_t kBlinkPeriodMs = 500;
constexpr uint16_t kEraseBlinkPeriodMs = 1500;

// Transport limits checked before anything is written: one network block
// (the camera's raw-access packet payload), the I2C transfer's 16-bit
// offsets.
constexpr uint32_t kGigeBlockMax = 1280;
constexpr uint32_t kIicImageMax = 65536;

// The whole update: 0, or the failure. The handle is closed and the LED off
// before the answer; a failure once the firmware was written ends with the
// camera's reset.
HRESULT update(const UpdateRequest& request, UpdateTarget& target, PauseFn pause);

}  // namespace vandrel
