#pragma once
// The simulated camera's record of everything the host did to it, in order,
// for tests to compare with expected request sequences.
#include <cstdint>
#include <vector>

#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

enum class JournalKind : uint8_t {
    kControl,       // a vendor control request
    kBulkOut,       // a bulk OUT transfer (endpoint, data)
    kOpen,          // libusb_open
    kClose,         // libusb_close
    kClaim,         // libusb_claim_interface (index = interface)
    kAutoDetach,    // libusb_set_auto_detach_kernel_driver (value = on)
    kClearHalt,     // libusb_clear_halt (endpoint)
    kReset,         // libusb_reset_device
    kDeviceMemory,  // libusb_dev_mem_alloc (value = granted)
};

// How the device answered a control request.
enum class Answer : uint8_t { kData, kStall, kError, kNoAnswer, kDisconnect };

struct JournalEntry {
    uint64_t seq = 0;
    uint32_t ms = 0;  // monotonic milliseconds
    JournalKind kind = JournalKind::kControl;
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;  // wLength, or the bulk length
    uint8_t endpoint = 0;
    Answer answer = Answer::kData;
    std::vector<uint8_t> data;  // OUT payload, or the IN reply

    bool IsIn() const { return (requestType & 0x80) != 0; }
};

// Register spaces a write can land in. The generic camera fills the control
// file and the bridge registers; profiles decode sensor and FPGA writes.
enum class RegisterSpace : uint8_t { kControl, kSensor, kBridge, kFpga };

// One decoded (unmasked) register write, tied to the request that carried it.
struct RegisterWrite {
    uint64_t seq = 0;  // journal sequence of the carrying request
    uint8_t request = 0;
    RegisterSpace space = RegisterSpace::kControl;
    uint16_t reg = 0;
    uint16_t value = 0;

    bool operator==(const RegisterWrite& o) const {
        return request == o.request && space == o.space && reg == o.reg && value == o.value;
    }
};

}  // namespace vandrel::usbsim
