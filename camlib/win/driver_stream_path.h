#pragma once
// The packet-driver half of a stream engine on Windows: the driver's event
// (made for every engine), the packet pool in the layout the driver reads,
// and the driver opened, checked and bound. The stream runs through the
// driver only when every step passed; otherwise the engine prepares its
// socket path on the same pool and the host sees no error.
#include <memory>

#include "base/aligned_buffer.h"
#include "win/driver_receive_loop.h"
#include "win/events.h"
#include "win/packet_driver.h"

namespace vandrel::win {

// What the stream engine knows of the stream when it is made.
struct DriverStreamDescription {
    StreamGeometry geometry;
    bool headerOffsetFlag = false;
    uint32_t headerLength = 0;
    uint8_t session = 0;
    MacAddress adapterMac{};
    MacAddress cameraMac{};
    uint32_t cameraIp = 0;  // a<<24 | b<<16 | c<<8 | d
    uint16_t cameraPort = 0;
    uint32_t waitPercent = 1;
};

class DriverStreamPath {
  public:
    DriverStreamPath(DeviceIo& devices, Events& events);
    DriverStreamPath(const DriverStreamPath&) = delete;
    DriverStreamPath& operator=(const DriverStreamPath&) = delete;

    // The event, the driver and its checks, then the pool: false when no
    // pool can be made (a self-description without a usable payload, or no
    // memory), and then the driver is closed too.
    bool Prepare(const DriverStreamDescription& stream);
    // Hands the driver the stream once the data socket's local address is
    // known: true when the stream runs through the driver.
    bool Bind(uint32_t hostIp, uint16_t hostPort);
    bool Bound() const { return bound_; }

    // The receive loop over the driver (only once bound).
    void Run(DriverLoopState& state, DriverStream& stream);

    PacketDriver& driver() { return driver_; }
    Handle event() const { return event_.get(); }
    uint8_t* pool() const { return pool_.get(); }
    const PoolShape& shape() const { return shape_; }

  private:
    bool MakePool();

    Events& events_;
    EventHolder event_;
    PacketDriver driver_;
    DriverStreamDescription stream_;
    PoolShape shape_;
    AlignedBuffer pool_;
    bool bound_ = false;
};

}  // namespace vandrel::win
