#pragma once
// Writing a whole image into a camera's flash through its update interface:
// blocks written and verified one by one, the image area erased first and the
// whole image read back at the end. A USB camera takes blocks of 4096 bytes at
// addresses counted in 256-byte units; a network camera pages of 1024 bytes
// at byte addresses.
#include <cstdint>

#include "base/clock.h"
#include "settings/firmware/flash_status.h"
#include "settings/firmware/update_port.h"
#include "settings/firmware/update_progress.h"

namespace vandrel {

// Attempts of one block before its read-back counts as bad.
constexpr int kBlockAttempts = 5;
// The largest image a USB camera can address: 65536 units of 256 bytes (the
// erase sectors wrap at the same size).
constexpr uint64_t kUsbFlashLimit = 65536ull * 256;

// The block size and address step of a camera kind.
struct FlashGeometry {
    uint32_t blockBytes;
    uint32_t addressStep;  // address of block k = k * addressStep

    static FlashGeometry Of(bool network) {
        return network ? FlashGeometry{1024, 1024} : FlashGeometry{4096, 16};
    }
};

struct FlashJob {
    UpdatePort& port;
    bool network;
    PauseFn pause;
    UpdateProgress& progress;
};

// Writes `length` bytes of `data` as one block of `blockLength` bytes (the
// rest 0xFF) at `address`, waits until the flash is idle and reads the block
// back, up to five times: 0 when the first `length` bytes read back equal,
// 0x80070017 after the fifth mismatch, or the first failing request's
// result. A length above the block length, or a block of 0 or more than
// 65535 bytes, is refused (0x80070057).
HRESULT WriteFlashBlockVerify(UpdatePort& port, const void* data, uint32_t length, uint32_t address,
                              uint32_t blockLength, PauseFn pause = &SleepMs);

// Erases the flash area of an image of `length` bytes; the first failing
// request's result, else 0.
HRESULT EraseFlashImage(const FlashJob& job, uint32_t length);

// Writes and verifies the image block by block, then reads it all back: 0,
// 0x80070017 when the read-back differs, or the first failure.
HRESULT WriteFlashImage(const FlashJob& job, const uint8_t* image, uint32_t length);

}  // namespace vandrel
