#pragma once
// The interfaces of a camera object. ICam carries the camera operations that
// the C exports reach, declared in their slot order (api/icam_slots.h); the
// secondary interfaces are found through QueryInterface by identifier.
// Reference counting is not used: AddRef and Release answer 2 and the object
// lives until Close.
#include <cstdint>

#include "api/camera/interface_ids.h"
#include "api/camera/stream_callbacks.h"
#include "vandrelcam.h"

namespace vandrel {

class IUnknown {
  public:
    // Null `out`: 0x80004003. Otherwise `*out` is the asked interface of the
    // object, or null with 0x80004002.
    virtual HRESULT QueryInterface(const Iid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

  protected:
    ~IUnknown() = default;
};

class ICam : public IUnknown {
  public:
    // Slot 3: the first preview resolution of that width and/or height
    // (put_eSize rules); none: 0x80070057.
    virtual HRESULT put_Size(uint32_t width, uint32_t height) = 0;
    // Slots 5, 6: the preview resolution by index; the current index.
    virtual HRESULT put_eSize(uint32_t index) = 0;
    virtual HRESULT get_eSize(uint32_t* index) = 0;
    // Slot 14: one-shot white balance as RGB gains (gain result callback).
    virtual HRESULT AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) = 0;
    // Slot 67: one-shot white balance as temperature/tint.
    virtual HRESULT AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) = 0;
    // Slots 80, 81: the region of interest in the current preview resolution
    // (all four 0 clears it; restarts a streaming camera); the region, or the
    // whole frame without one. Outputs are optional.
    virtual HRESULT put_Roi(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual HRESULT get_Roi(uint32_t* x, uint32_t* y, uint32_t* width, uint32_t* height) = 0;
    // Slot 92: frames and milliseconds of the statistics window and the total
    // of grabbed frames; null outputs are skipped, all three null 0x80004003.
    virtual HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) = 0;
    // Slots 93, 94: an option by number (VANDRELCAM_OPTION_*); the option
    // table holds each option's rules.
    virtual HRESULT put_Option(uint32_t id, int32_t value) = 0;
    virtual HRESULT get_Option(uint32_t id, int32_t* value) = 0;
    // Slot 101: one-shot black balance.
    virtual HRESULT AbbOnce(PVANDRELCAM_BLACKBALANCE_CALLBACK callback, void* context) = 0;
    // Slots 119, 120: the camera memory window of the host (bytes moved or a
    // negative HRESULT).
    virtual HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
    virtual HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) = 0;
    // Slot 138: software trigger of `count` frames (0xFFFF without end, 0
    // cancels).
    virtual HRESULT Trigger(uint16_t count) = 0;
    // Slot 140: several regions, on devices that can read them.
    virtual HRESULT put_RoiN(const uint32_t* x, const uint32_t* y, const uint32_t* width,
                             const uint32_t* height, uint32_t count) = 0;
    // Slots 153, 154: installs the callbacks and starts streaming; stops.
    virtual HRESULT start(const StreamCallbacks& callbacks) = 0;
    virtual HRESULT stop() = 0;
    // Slot 155: stops, closes the device and deletes the object.
    virtual void Close() = 0;
    // Slots 156, 157: still capture of `count` stills at `resolution`;
    // pause (1) or resume (0) the stream.
    virtual HRESULT Snap(uint32_t resolution, uint32_t count, void* user, uint8_t raw) = 0;
    virtual HRESULT Pause(uint8_t on) = 0;
    // Slots 158, 159: the oldest video (still) frame into `buffer` at `bits`
    // with rows of `rowPitch` bytes; a null buffer only peeks. 0x8000000A
    // while none waits.
    virtual HRESULT PullImage(void* buffer, int32_t bits, int32_t rowPitch,
                              OrvixcamFrameInfoV2* info) = 0;
    virtual HRESULT PullStillImage(void* buffer, int32_t bits, int32_t rowPitch,
                                   OrvixcamFrameInfoV2* info) = 0;
    // Slots 160, 161: no model has a region mode (0x80004001).
    virtual HRESULT put_RoiMode(int32_t mode, uint32_t x, uint32_t y) = 0;
    virtual HRESULT get_RoiMode(int32_t* mode, uint32_t* x, uint32_t* y) = 0;
    // Slot 173: grabbed and delivered frames of the statistics window.
    virtual HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                                   uint32_t* delivered, uint32_t* totalDelivered) = 0;
    // Slot 179: writes the settings tree to a file or the camera memory.
    virtual HRESULT export_Cfg(const char* text) = 0;

    // Slots 180, 181: as the time-out pulls, with the 40-byte information.
    virtual HRESULT WaitImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                OrvixcamFrameInfoV3* info) = 0;
    virtual HRESULT WaitStillImageV3(uint32_t timeout, void* buffer, int32_t bits, int32_t rowPitch,
                                     OrvixcamFrameInfoV3* info) = 0;
    // Slot 185: triggers one frame in pull mode and waits for it.
    virtual HRESULT TriggerSync(uint32_t timeoutMs, void* buffer, int32_t bits, int32_t rowPitch,
                                OrvixcamFrameInfoV3* info) = 0;
    // Slots 205, 206: pulls, polling every millisecond for up to `timeout` ms
    // (0: once); 0x8001011F when nothing came; the 64-byte information.
    virtual HRESULT PullImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                         int32_t rowPitch, OrvixcamFrameInfo* info) = 0;
    virtual HRESULT PullStillImageWithTimeout(uint32_t timeout, void* buffer, int32_t bits,
                                              int32_t rowPitch, OrvixcamFrameInfo* info) = 0;

  protected:
    ~ICam() = default;
};

// ICam adds nothing here; model drivers and the network camera build on it.
class ImplBase : public ICam {
  protected:
    ~ImplBase() = default;
};

class IStillImage : public IUnknown {
  protected:
    ~IStillImage() = default;
};
class ISerialNumber : public IUnknown {
  protected:
    ~ISerialNumber() = default;
};
class IInternal : public IUnknown {
  protected:
    ~IInternal() = default;
};
class IPreset : public IUnknown {
  protected:
    ~IPreset() = default;
};
class IVersion : public IUnknown {
  protected:
    ~IVersion() = default;
};
class IST4 : public IUnknown {
  protected:
    ~IST4() = default;
};
class IUpdate : public IUnknown {
  protected:
    ~IUpdate() = default;
};

// How the model, device and pipeline code report results to the camera
// object; not an interface QueryInterface hands out.
class ImplCallback {
  public:
    // Each posts its event first, then calls the host's callback, whose result
    // it returns (0 without one).
    virtual int OnExposure() = 0;
    virtual int OnTempTint(int32_t temperature, int32_t tint) = 0;
    virtual int OnWBGain(const int32_t gains[3]) = 0;
    virtual int OnChrome() = 0;
    virtual int OnBlackBalance(const uint16_t offsets[3]) = 0;
    virtual void OnFfcDone() = 0;
    virtual void OnDfcDone() = 0;
    virtual void OnFpncDone() = 0;

  protected:
    ~ImplCallback() = default;
};

// The lens adapter's view of the camera; not handed out by QueryInterface.
class IAF {
  protected:
    ~IAF() = default;
};

// A camera handle is the address of the object's ICam part.
inline ICam* CameraOf(HVandrelcam handle) {
    return reinterpret_cast<ICam*>(handle);
}
inline HVandrelcam HandleOf(ICam* camera) {
    return reinterpret_cast<HVandrelcam>(camera);
}

}  // namespace vandrel
