#pragma once
// Root of the device classes: the state every camera device shares, and the
// device operations through which the camera object and the pipeline talk to
// a camera. The transport below (CUsb) and the network device implement it.
#include <atomic>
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

// The caller's "still wanted" byte of a frame or pipe read: written by other
// threads (stop), read by the reading thread without a lock.
using RunFlag = std::atomic<uint8_t>;

// Entries of the register-level-range block (bWriteLevelRange).
constexpr size_t kLevelRangePairs = 17;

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

    virtual HRESULT ResetDevice() = 0;
    // The camera's own image processor on or off.
    virtual HRESULT IspEn(uint8_t on) = 0;
    // The whole defect table into a buffer of kDefectMemorySize bytes; bytes read or 0.
    virtual uint32_t ReadDefect(uint8_t* buffer) = 0;
    // Base count of frame re-synchronisations of one frame read.
    virtual uint32_t GetGrabRetries() const { return 1; }
    virtual HRESULT SetLedState(uint8_t led, uint8_t state, uint16_t period) = 0;
    // The 16-bit device value, or a negative HRESULT.
    virtual HRESULT GetDeviceValue() = 0;
    // Version texts: 16 bytes, NUL-terminated when shorter.
    virtual HRESULT GetFwVersion(char text[16]) = 0;
    virtual HRESULT GetHwVersion(char text[16]) = 0;

    // Camera image-processor units.
    virtual HRESULT IspSetWB(const int32_t gains[3]) = 0;
    virtual void IspSetBB(const uint16_t offsets[3]) = 0;
    virtual HRESULT IspSetMatrix(const double matrix[9]) = 0;
    virtual HRESULT IspSetAWBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual HRESULT IspSetAERect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual void IspSetABBRect(uint16_t a, uint16_t b, uint16_t c, uint16_t d) = 0;
    virtual HRESULT IspSetGamma(const uint16_t* table, uint32_t bitDepth) = 0;
    virtual bool IsNewIsp() const = 0;

    // Frame memory and stream.
    virtual HRESULT Pause(uint8_t on) = 0;
    virtual HRESULT DdrFlush() = 0;
    virtual HRESULT bSetDdrRealtime(uint8_t on) = 0;
    virtual HRESULT Reload() { return E_NOTIMPL; }
    virtual HRESULT GetSequencerOn(uint8_t* on) { return (void)on, E_NOTIMPL; }
    virtual HRESULT SetSequencerNumber(uint16_t n) = 0;
    virtual HRESULT GetHeartbeat(uint16_t* ms) { return (void)ms, E_NOTIMPL; }
    virtual HRESULT SetHeartbeat(uint16_t ms) { return (void)ms, E_NOTIMPL; }
    // 1 when the hardware event is on, 0 when off, or a negative HRESULT.
    virtual HRESULT GetHwEvent(uint16_t id) = 0;
    virtual HRESULT SetHwEvent(uint16_t id, uint8_t on) = 0;
    virtual HRESULT SetTestPattern(uint16_t value) = 0;

    // Camera-side level range.
    virtual HRESULT bEnableLevelRange(uint8_t on) = 0;
    // Two extra words of the level-range block; models that have them fill `out`.
    virtual void CalcLevelRangeExtra(const DeviceRect& window, uint32_t out[2], uint32_t width) {
        (void)window, (void)out, (void)width;
    }
    virtual uint32_t GetLevelRangeAlign() const { return 4; }
    // Levels are four u16 each; null window: the stored region.
    virtual HRESULT bWriteLevelRange(int16_t mode, const DeviceRect* window, const uint16_t* low,
                                     const uint16_t* high) = 0;

    // Data pipes and serial line: bytes moved, or a negative HRESULT.
    virtual HRESULT FeedPipe(uint16_t value) { return (void)value, E_NOTIMPL; }
    virtual HRESULT ReadPipe(uint8_t pipe, void* buffer, uint32_t length, const RunFlag* running) {
        return (void)pipe, (void)buffer, (void)length, (void)running, E_NOTIMPL;
    }
    virtual HRESULT WritePipe(uint8_t endpoint, const void* buffer, uint32_t length) {
        return (void)endpoint, (void)buffer, (void)length, E_NOTIMPL;
    }
    virtual HRESULT WriteUart(const void* buffer, uint32_t length) {
        return (void)buffer, (void)length, E_NOTIMPL;
    }
    virtual HRESULT ReadUart(void* buffer, uint32_t length) {
        return (void)buffer, (void)length, E_NOTIMPL;
    }
    // Guide pulse on the guide port (direction 0..3); guiding in progress.
    virtual HRESULT ST4PlusGuide(uint8_t direction, uint32_t ms) {
        return (void)direction, (void)ms, E_NOTIMPL;
    }
    virtual int ST4PlusGuideState() { return 0; }

    virtual HRESULT SetHdrKbInternal(uint16_t k, uint16_t b) { return (void)k, (void)b, E_NOTIMPL; }
    virtual HRESULT SetHdrThresholdInternal(uint16_t value) { return (void)value, E_NOTIMPL; }

    // Defect table: bytes moved (0 on failure).
    virtual uint32_t WriteDefect(uint32_t length, const uint8_t* buffer) {
        return (void)length, (void)buffer, 0;
    }
    virtual uint32_t ReadDefect(uint32_t length, uint8_t* buffer) {
        return (void)length, (void)buffer, 0;
    }
    // "major.minor.patch.yyyymmdd" into `text` of `size` bytes.
    virtual HRESULT GetVersionDate(char* text, size_t size) {
        return (void)text, (void)size, E_NOTIMPL;
    }
    // Direct control-register access for the camera object.
    virtual HRESULT PutCtrlReg(uint16_t reg, uint16_t value) {
        return (void)reg, (void)value, E_NOTIMPL;
    }
    virtual HRESULT GetCtrlReg(uint16_t reg, uint16_t* value) {
        return (void)reg, (void)value, E_NOTIMPL;
    }

    HRESULT OpenResult() const { return openResult_; }
    // Stored by the model's pipeline adapter after the open sequence.
    void SetOpenResult(HRESULT hr) { openResult_ = hr; }
    const OrvixcamModelInfo* Model() const { return model_; }
    uint64_t ModelFlags() const { return model_ ? model_->flag : 0; }
    bool HasFlag(uint64_t flag) const { return (ModelFlags() & flag) != 0; }
    uint32_t NoPacketTimeout() const { return noPacketTimeout_; }
    void SetNoPacketTimeout(uint32_t ms) { noPacketTimeout_ = ms; }
    // 0 = video mode, otherwise a trigger mode.
    uint8_t TriggerMode() const { return triggerMode_; }
    void SetTriggerMode(uint8_t mode) { triggerMode_ = mode; }
    const DeviceRect& RegionRect() const { return regionRect_; }
    void SetRegionRect(const DeviceRect& rect) { regionRect_ = rect; }

  protected:
    // Width and height of the current resolution of the model (zero without a model).
    OrvixcamResolution CurrentResolution() const;

    uint8_t binning_ = 1;  // 1 = no binning
    // Read by the frame read on the grab thread, set from the caller's thread.
    std::atomic<uint8_t> triggerMode_{0};  // 0 = video mode
    uint8_t realTime_ = 0;
    uint8_t sync_ = 0;
    std::atomic<uint32_t> noPacketTimeout_{0};  // ms, 0 = off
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
