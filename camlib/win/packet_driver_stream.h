#pragma once
// The packet driver as the stream engine's stream driver: made for an engine
// when the driver opens, passes its checks and a pool can be made; bound to
// the data socket's address; its receive loop hands each reported frame to
// the engine as packet slots. Statistics come from the driver, and the
// engine controls are forwarded to it (flush only from the loop).
#include <memory>

#include "net/stream_driver.h"
#include "win/driver_engine_link.h"
#include "win/driver_packet_slots.h"
#include "win/driver_stream_path.h"

namespace vandrel::win {

class PacketDriverStream final : public StreamDriver, private DriverStream {
  public:
    PacketDriverStream(DeviceIo& devices, Events& events);

    // The driver opened and checked and the pool made: false leaves the
    // stream to the sockets.
    bool Prepare(const StreamDriverSetup& setup);

    bool Bind(const sockaddr_in& local) override;
    void Run(StreamDriverHost& host) override;
    void Stop() override;
    void RequestFlush() override;
    void Control(uint32_t id, uint32_t value) override;
    bool Statistics(StatsRecord& record) override;

    const DriverLoopState& loopState() const { return state_; }

  private:
    // DriverStream, on the receive thread.
    void Frame(void* const* packets, uint32_t count) override;
    DWORD ResendStart() override;
    void Fatal() override;

    Events& events_;
    DriverStreamPath path_;
    DriverLoopState state_;
    std::unique_ptr<DriverPacketSlots> slots_;
    StreamDriverHost* host_ = nullptr;
};

// The engine's maker of packet-driver streams over these seams: a stream
// whose driver cannot be used gets none (the sockets carry it).
StreamDriverMaker PacketDriverMaker(DeviceIo& devices, Events& events);

}  // namespace vandrel::win
