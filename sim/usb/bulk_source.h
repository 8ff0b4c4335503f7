#pragma once
// Where the data of a bulk IN endpoint comes from. A test pushes explicit
// chunks into the endpoint's queue; a profile (or a benchmark) attaches a
// source that produces each chunk straight into the host's transfer buffer,
// sized by the buffer the host submitted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class CameraCore;

// One chunk queued on an endpoint. Data longer than the host's transfer
// completes with OVERFLOW (the transfer gets what fits).
struct BulkChunk {
    std::vector<uint8_t> data;
    bool error = false;  // complete with LIBUSB_TRANSFER_ERROR instead
};

// How the device ends a transfer instead of (or besides) sending data.
enum class BulkFault : uint8_t {
    kNone,
    kError,       // the transfer ends with LIBUSB_TRANSFER_ERROR after `length` bytes
    kStall,       // the endpoint halts (until the host clears it); nothing is sent
    kDisconnect,  // the camera drops off the bus
};

struct BulkFill {
    bool ready = false;     // false: nothing to send yet, ask again later
    size_t length = 0;      // bytes written into the buffer (0 = zero-length packet)
    bool overflow = false;  // the device had more than the buffer holds
    BulkFault fault = BulkFault::kNone;
};

class VANDREL_USBSIM_API BulkSource {
  public:
    virtual ~BulkSource();
    // Called under the simulator lock when a host transfer of `capacity` bytes
    // waits on the endpoint and the chunk queue is empty.
    virtual BulkFill Fill(uint8_t* buffer, size_t capacity) = 0;
    // The camera the source is attached to (null when detached); under the lock.
    virtual void Attach(CameraCore* core) { (void)core; }
};

}  // namespace vandrel::usbsim
