#pragma once
// The FPGA's SPI programming port, reached through vendor requests: commands
// (request 0x31: an opcode byte and its data), the device status (request
// 0x34 with the phase as index) and replies (request 0x32, index 1); the
// access to the blocks of a programming image; the device-information read,
// the unlock-and-enable step and the frame-by-frame programming of the image's
// components with percent progress.
//
// A primitive that fails keeps the first error code in the context; the
// programming driver (fpga_program.h) turns any error into 0x80004005.
#include <cstdint>

#include "settings/firmware/fpga_image.h"
#include "usb/cusb.h"

namespace vandrel {

enum MpfSpiError : uint8_t {
    kSpiNoError = 0,
    kSpiFrameStatus = 2,    // the device reported a bad frame
    kSpiDeviceStatus = 7,   // the device status (or a request) failed
    kSpiProgramming = 10,   // programming the image failed, or its data are missing
    kSpiKeyRefused = 19,    // an unlock key was not accepted
    kSpiEnableRefused = 25  // the device refused programming
};

namespace spiop {
constexpr uint8_t kEnable = 0x0B;
constexpr uint8_t kFinish = 0x0C;  // after a prepared device's action
constexpr uint8_t kDeviceId = 0x0F;
constexpr uint8_t kRelease = 0x23;  // sent twice at the end
constexpr uint8_t kKeyCheckA = 0xA8;
constexpr uint8_t kKeyCheckB = 0xAA;
constexpr uint8_t kSelectMode = 0xAE;  // argument: the action's mode
constexpr uint8_t kEnter = 0xB8;
constexpr uint8_t kVerifyDigest = 0xBC;
constexpr uint8_t kFrameStatus = 0xD8;
constexpr uint8_t kKeyFirst = 0xEB;
constexpr uint8_t kKeySecond = 0xEC;
constexpr uint8_t kFrame = 0xEE;
constexpr uint8_t kDeviceInfo = 0xF2;
}  // namespace spiop

constexpr uint32_t kSpiFrameBytes = fpgaimage::kFrameBytes;

// One programming run. The image is checked before a context is made.
struct MpfSpiContext {
    MpfSpiContext(CUsb& usb, const FpgaImage& programmingImage)
        : device(usb), image(programmingImage), imageLength(programmingImage.Length()) {}

    CUsb& device;
    const FpgaImage& image;
    const uint8_t* data = nullptr;  // the current position (MpfSpiImageBits)
    uint32_t available = 0;         // bytes from `data` to the image end
    uint32_t frameBytes = kSpiFrameBytes;
    uint32_t blockOffset = 0;  // of the block last looked up
    uint8_t blockId = 0;       // 0: the image itself
    uint32_t imageLength;
    uint32_t deviceId = 0;
    uint8_t opcode = 0;  // the next command's; after a reply, the reply's first byte
    uint8_t commandData[16] = {};
    uint8_t reply[16] = {};
    uint8_t deviceInfo[16] = {};
    uint32_t blockCount = 0, block = 0;
    uint8_t error = kSpiNoError;
    bool enabled = false;
    uint32_t lastPercent = 0, percent = 0;
    uint32_t componentCount = 0, component = 0;
    uint64_t bitOffset = 0;
    uint32_t modeValue = 0;
    PVANDRELCAM_PROGRESS_CALLBACK callback = nullptr;
    void* callbackContext = nullptr;
    uint8_t mode = 0;

    // The first failure stays.
    void Fail(uint8_t code) {
        if (error == kSpiNoError) error = code;
    }
};

// Request 0x31 (value 0, index 0): the opcode byte, then `bits` / 8 data bytes.
HRESULT MpfSpiSend(MpfSpiContext& ctx, uint8_t opcode, uint32_t bits, const uint8_t* data);
// Request 0x34 with the phase; 0x99, bit 0x04 or bit 0x08 fails the run (7).
void MpfSpiStatus(MpfSpiContext& ctx, uint8_t phase);
// The status before a command, then the context's opcode with `bits` of its data.
HRESULT MpfSpiCommand(MpfSpiContext& ctx, uint32_t bits);
// A command, the status before its reply, and the reply: its first byte into
// `opcode`, the rest into `reply`. The number of reply bytes.
uint32_t MpfSpiTransact(MpfSpiContext& ctx, uint32_t bitsOut, uint32_t bitsIn);

// The little-endian value of `width` bytes of the image at `offset`.
uint32_t ImageByteValue(const MpfSpiContext& ctx, uint32_t offset, uint32_t width);
// Points the context at bit `bitOffset` of block `block` (0: the image) and
// sets `available`; null (and 0 available) when the block is missing.
const uint8_t* MpfSpiImageBits(MpfSpiContext& ctx, uint8_t block, uint64_t bitOffset);
// `width` bytes little-endian from byte `byteOffset` of block `block`.
uint32_t MpfSpiImageWord(MpfSpiContext& ctx, uint8_t block, uint32_t byteOffset, uint32_t width);

// One frame: 16 bytes from bit `bitOffset` of block `block` (0xFF where the
// image ends) after the device status, sent with the context's opcode. A
// missing block fails the run (10) and sends nothing.
HRESULT SpiFlashPageOp(MpfSpiContext& ctx, uint8_t block, uint64_t bitOffset);

// Device information (16 bytes) into `deviceInfo`.
void MpfSpiEnter(MpfSpiContext& ctx);
// Unlock with the image's keys where the device asks for them, then enable.
void MpfSpiVerify(MpfSpiContext& ctx);
// Frames of components `component`..`componentCount` from data block `dataBlock`.
void MpfSpiProgramBlocks(MpfSpiContext& ctx, uint8_t dataBlock);
// Every component of the image from data block 8; any failure becomes 10.
void MpfSpiProgramImage(MpfSpiContext& ctx);

}  // namespace vandrel
