#pragma once
// A receive path beside the stream sockets: a device driver that copies the
// camera's datagrams into packet buffers of its own and tells the engine only
// when a whole frame is ready. The engine asks for one when it is made; a
// platform that has such a driver installs the maker, and without one (or
// when the driver refuses the stream) the engine reads its sockets.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/ipv4_address.h"
#include "net/packet_pool.h"
#include "net/stream_stats.h"

namespace vandrel {

// The status query's bit for a stream that runs through a driver, beside
// the payload bytes per datagram.
constexpr uint32_t kStatusThroughDriver = 0x10000;

// What the engine knows of the stream when it is made.
struct StreamDriverSetup {
    uint32_t width = 0;
    uint32_t height = 0;
    bool eightBit = true;     // the first pixel format
    uint32_t extra = 0;       // trailer bytes of the self-description
    uint64_t frameBytes = 0;  // what the engine sizes a frame basket for
    uint32_t payload = 0;     // image bytes per datagram
    uint32_t largestDatagram = 0;
    bool headerOffset = false;  // the camera's 18-byte header
    uint32_t headerLength = 0;
    uint8_t session = 0;
    std::array<uint8_t, 6> adapterMac{};
    std::array<uint8_t, 6> cameraMac{};
    uint32_t cameraIp = 0;  // host order
    uint16_t cameraPort = 0;
    uint32_t waitPercent = 1;
};

// What the driver's receive loop asks of the engine, on the receive thread.
class StreamDriverHost {
  public:
    virtual ~StreamDriverHost() = default;
    // A frame's packets, in the order the driver gave them, valid during the
    // call.
    virtual void DriverFrame(const PacketSlot* const* slots, uint32_t count) = 0;
    // The stream-start datagram again: 0 or the socket error.
    virtual int ResendStart() = 0;
    // The driver failed for good: the stream ends with fatal code 1.
    virtual void DriverFatal() = 0;
};

class StreamDriver {
  public:
    virtual ~StreamDriver() = default;
    // Hands the driver the stream once the data socket's local address is
    // known: true when the stream runs through the driver from now on.
    virtual bool Bind(const sockaddr_in& local) = 0;
    // The receive loop, until Stop or a fatal report.
    virtual void Run(StreamDriverHost& host) = 0;
    virtual void Stop() = 0;
    // Engine controls of the host's threads: flush reaches the driver on the
    // loop's next round, the others at once.
    virtual void RequestFlush() = 0;
    virtual void Control(uint32_t id, uint32_t value) = 0;
    // The driver's counters; false (nothing written) when it cannot tell.
    virtual bool Statistics(StatsRecord& record) = 0;
};

// A driver checked for the stream (null: use the sockets).
using StreamDriverMaker = std::function<std::unique_ptr<StreamDriver>(const StreamDriverSetup&)>;

// The process's maker; an empty one (the default) makes none.
void SetStreamDriverMaker(StreamDriverMaker maker);
std::unique_ptr<StreamDriver> MakeStreamDriver(const StreamDriverSetup& setup);

}  // namespace vandrel
