#pragma once
// Root of the device classes: the state every camera device shares, and the
// device operations through which the camera object and the pipeline talk to
// a camera. The transport below (CUsb) and the network device implement it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "vandrelcam.h"

namespace vandrel {

class Implcfg;

struct DeviceRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class Cam {
public:
    Cam(uint8_t* currentResolution, const OrvixcamModelInfo* model, Implcfg* settings);
    virtual ~Cam();
    Cam(const Cam&) = delete;
    Cam& operator=(const Cam&) = delete;

    // The device is open and usable.
    virtual bool IsOpen() const = 0;
    // Firmware revision read at open.
    virtual uint16_t QueryRevision() const = 0;

    // Camera memory: bytes transferred, or a negative HRESULT.
    virtual HRESULT ReadEEPROM(uint16_t address, void* buffer, uint32_t length) = 0;
    virtual HRESULT WriteEEPROM(uint16_t address, const void* buffer, uint32_t length) = 0;
    // The name stored in the camera (64-byte field).
    virtual HRESULT ReadName(char name[64]) { return (void)name, E_NOTIMPL; }
    virtual HRESULT WriteName(const char* name) { return (void)name, E_NOTIMPL; }

    // Cooler and fan; devices without them refuse.
    virtual HRESULT bSetTec(uint16_t on) { return (void)on, E_NOTIMPL; }
    virtual HRESULT bSetFan(uint16_t speed) { return (void)speed, E_NOTIMPL; }

    HRESULT OpenResult() const { return openResult_; }
    // Stored by the model's pipeline adapter after the open sequence.
    void SetOpenResult(HRESULT hr) { openResult_ = hr; }
    const OrvixcamModelInfo* Model() const { return model_; }
    uint64_t ModelFlags() const { return model_ ? model_->flag : 0; }
    bool HasFlag(uint64_t flag) const { return (ModelFlags() & flag) != 0; }
    uint32_t NoPacketTimeout() const { return noPacketTimeout_; }
    void SetNoPacketTimeout(uint32_t ms) { noPacketTimeout_ = ms; }

protected:
    uint8_t binning_ = 1;      // 1 = no binning
    uint8_t triggerMode_ = 0;  // 0 = video mode
    uint8_t realTime_ = 0;
    uint8_t sync_ = 0;
    uint32_t noPacketTimeout_ = 0;  // ms, 0 = off
    HRESULT openResult_ = E_UNEXPECTED;
    uint8_t pendingRegion_ = 0;
    DeviceRect transferRect_;
    DeviceRect regionRect_;
    std::vector<DeviceRect> regionList_;
    std::function<void(uint32_t)> eventSink_;
    uint8_t* currentResolution_ = nullptr;
    const OrvixcamModelInfo* model_ = nullptr;
    Implcfg* settings_ = nullptr;  // not owned
    std::mutex grabLock_;          // bulk submission and re-synchronisation
    uint32_t delays_[4] = {};      // exposure and line, pre and post
};

}  // namespace vandrel
