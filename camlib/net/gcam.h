#pragma once
// One discovered network camera: its description, the adapter it was found
// on, and its two command sockets. Shared by the engine's camera map and by
// every camera object that opened it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/adapter.h"
#include "net/description.h"
#include "net/udp_socket.h"
#include "vandrelcam.h"

namespace vandrel {

class GCam {
  public:
    GCam(std::shared_ptr<GAdapter> adapter, uint32_t hsize, uint32_t payloadSize, GDesc desc);
    ~GCam();
    GCam(const GCam&) = delete;
    GCam& operator=(const GCam&) = delete;

    const GDesc& desc() const { return desc_; }
    const std::shared_ptr<GAdapter>& adapter() const { return adapter_; }
    uint32_t hsize() const { return hsize_; }
    uint32_t payloadSize() const { return payloadSize_; }
    uint32_t packetSize() const { return hsize_ + payloadSize_; }
    const OrvixcamModelInfo* model() const { return model_; }

    // Socket connected to the camera's ip:port, and the one connected to
    // 255.255.255.255:port; invalid when the ip is not an address.
    int commandSocket() const { return command_.fd(); }
    int broadcastCommandSocket() const { return broadcastCommand_.fd(); }

    // Session id while this process has the camera open (1 to 255), else 0.
    uint8_t sid() const { return sid_.load(std::memory_order_acquire); }
    void SetSid(uint8_t sid) { sid_.store(sid, std::memory_order_release); }

    uint32_t lastHeard() const { return lastHeard_.load(std::memory_order_relaxed); }
    void Heard(uint32_t now) { lastHeard_.store(now, std::memory_order_relaxed); }

    // The user-assigned name and the device record follow the engine's
    // mutex: the engine thread changes them under it, readers copy under it.
    const OrvixcamDeviceV2& deviceRecord() const { return record_; }
    const std::string& name() const { return desc_.name; }
    void Rename(const std::string& name);

    // Guards the camera's own queue and value cache (the command channel).
    std::mutex& mutex() { return mutex_; }

  private:
    void FillDeviceRecord();

    std::shared_ptr<GAdapter> adapter_;
    uint32_t hsize_;
    uint32_t payloadSize_;
    GDesc desc_;
    const OrvixcamModelInfo* model_;
    OrvixcamDeviceV2 record_{};
    UdpSocket command_;
    UdpSocket broadcastCommand_;
    std::mutex mutex_;
    std::atomic<uint32_t> lastHeard_{0};
    std::atomic<uint8_t> sid_{0};
};

}  // namespace vandrel
