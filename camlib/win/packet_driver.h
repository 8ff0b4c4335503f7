#pragma once
// The packet driver as one stream engine sees it: opened and checked for the
// adapter the camera was found through, bound to the stream, then asked for
// frame reports, releases, engine controls and statistics. Every request is
// an I/O control through the device seam. A check or bind that fails closes
// the driver for the rest of the stream, and the stream takes the socket path.
#include "win/device_io.h"
#include "win/packet_driver_records.h"

namespace vandrel::win {

class PacketDriver {
  public:
    explicit PacketDriver(DeviceIo& devices) : devices_(devices) {}
    ~PacketDriver() { Close(); }
    PacketDriver(const PacketDriver&) = delete;
    PacketDriver& operator=(const PacketDriver&) = delete;

    // Opens "\\.\gigepdrv" and checks that it serves the adapter of `mac` and
    // speaks interface 1; false (logged, closed) otherwise.
    bool OpenFor(const MacAddress& mac);
    // Hands the driver the stream; false (logged, closed) when refused.
    bool Bind(const BindRecord& record);
    bool IsOpen() const { return device_ != InvalidHandle(); }
    void Close();

    // The next report into `report` (its head zeroed first): 0 or the error.
    DWORD FetchReport(void* report, DWORD size);
    // Gives the buffers of the last frame report back: 0 or the error.
    DWORD ReleaseFrame();
    // One engine control {id, value}: 0 or the error.
    DWORD Control(uint32_t id, uint32_t value);
    // The driver's statistics; false (logged) leaves `record` unchanged.
    bool Statistics(StatisticsRecord& record);

  private:
    DWORD Request(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize);
    bool ServesAdapter(const MacAddress& mac);
    bool SpeaksInterface();

    DeviceIo& devices_;
    Handle device_ = InvalidHandle();
};

}  // namespace vandrel::win
