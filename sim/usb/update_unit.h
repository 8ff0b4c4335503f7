#pragma once
// The update side of a simulated camera: its firmware flash and FPGA flash
// (byte-addressed, erased to 0xFF in 64 KiB sectors, programmed by clearing
// bits as real NOR flash is), the I2C firmware memory, and optionally an
// FPGA on an SPI programming port that takes the programmer's commands,
// frames and keys. Faults a test can set: a flash that reports busy for some
// (or every) status poll, block read-backs that come back corrupt, and the
// programmer's refusals (device id, keys, enable, a bad frame, a failed
// status).
//
// Requests served (the program mode, request 0x35, chooses the flash; on a
// camera with the programmer, mode 1 opens the programmer's port instead):
//   0x28 IN / 0x29 OUT  I2C firmware memory (offset = value | index << 16)
//   0x31 OUT            flash write at index * 256, or a programmer command
//   0x32 IN             flash read at index * 256, or the programmer's reply
//   0x33 IN             erase of sector `index`, one byte answered
//   0x34 IN             flash busy byte (index 0), or the programmer's status
//   0x35 OUT            program mode = index
//   0xFE OUT            restart from the FPGA flash
#include <cstdint>
#include <map>
#include <vector>

#include "sim/usb/camera_profile.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API FlashArea {
  public:
    static constexpr uint32_t kSectorBytes = 65536;

    // Programming clears bits only: a byte becomes old & new.
    void Program(uint32_t address, const uint8_t* data, size_t length);
    // Overwrites, whatever was there (test set-up).
    void Store(uint32_t address, const std::vector<uint8_t>& bytes);
    void Read(uint32_t address, uint8_t* out, size_t length) const;
    std::vector<uint8_t> Read(uint32_t address, size_t length) const;
    void EraseSector(uint32_t sector);
    uint32_t Erases() const { return erases_; }

  private:
    std::vector<uint8_t>& Sector(uint32_t sector);
    std::map<uint32_t, std::vector<uint8_t>> sectors_;  // absent: erased
    uint32_t erases_ = 0;
};

// The FPGA behind the SPI programming port.
struct VANDREL_USBSIM_API SpiFpga {
    // What the device answers.
    uint32_t deviceId = 0x0F8101CF;
    uint8_t deviceInfo[16] = {};       // byte 7 bits 1 and 2: keys wanted
    std::vector<uint8_t> keyA, keyB;   // 32 bytes each: the frames that unlock
    bool refuseEnable = false;         // the enable reply has bit 0 set
    uint8_t replyStatus = 0;           // first byte of every reply
    bool digestFailed = false;         // the digest reply's second byte is 64
    int failFrame = 0;                 // the status before frame n (from 1) fails
    int failStatusAfterCommands = -1;  // every status after that many commands fails

    // What the host did.
    std::vector<std::vector<uint8_t>> commands;  // opcode and data of each command
    std::vector<uint8_t> programmed;             // the frames' bytes, in order
    uint32_t frames = 0;
    std::vector<uint8_t> keyFrames;  // the last two key frames
    uint8_t modeArgument = 0xFF;
    bool enabled = false;
    bool finished = false;  // opcode 0x0C
    int releases = 0;       // opcode 0x23

    // The opcodes of the commands, in order.
    std::vector<uint8_t> Opcodes() const;
};

class VANDREL_USBSIM_API UpdateUnit {
  public:
    // The flash requests; false for any other request.
    bool Handle(const Setup& setup, uint8_t* data, ControlReply& reply);

    FlashArea& FirmwareFlash() { return firmware_; }
    FlashArea& FpgaFlash() { return fpgaFlash_; }
    std::vector<uint8_t>& I2cMemory() { return i2c_; }
    uint8_t ProgramMode() const { return programMode_; }
    uint32_t Restarts() const { return restarts_; }
    uint32_t BlockWrites() const { return blockWrites_; }

    // The camera has an FPGA on an SPI programming port (and then no FPGA flash).
    void AddSpiFpga() { hasSpi_ = true; }
    SpiFpga& Spi() { return spi_; }

    // Status polls answered busy after each write or erase; -1: always busy.
    int busyPolls = 0;
    // The next n block reads come back with their first byte's low bit flipped.
    int corruptReads = 0;

  private:
    bool SpiPortOpen() const { return hasSpi_ && programMode_ == 1; }
    FlashArea& Area() { return programMode_ == 1 ? fpgaFlash_ : firmware_; }
    ControlReply FlashWrite(const Setup& s, const uint8_t* data);
    ControlReply FlashRead(const Setup& s, uint8_t* data);
    ControlReply FlashStatus(uint8_t* data);
    ControlReply I2c(const Setup& s, uint8_t* data);
    ControlReply SpiCommand(const Setup& s, const uint8_t* data);
    ControlReply SpiStatus(uint8_t* data);
    ControlReply SpiReply(const Setup& s, uint8_t* data);
    void StartBusy() { busyLeft_ = busyPolls; }

    FlashArea firmware_, fpgaFlash_;
    std::vector<uint8_t> i2c_;
    uint8_t programMode_ = 0;
    uint32_t restarts_ = 0;
    uint32_t blockWrites_ = 0;
    int busyLeft_ = 0;
    bool hasSpi_ = false;
    SpiFpga spi_;
    std::vector<uint8_t> pendingReply_;
    bool frameFailed_ = false;
};

}  // namespace vandrel::usbsim
