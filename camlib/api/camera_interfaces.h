#pragma once
// The interfaces of a camera object. ICam carries the camera operations that
// the C exports reach, declared in their slot order (api/icam_slots.h); the
// secondary interfaces are found through QueryInterface by identifier.
// Reference counting is not used: AddRef and Release answer 2 and the object
// lives until Close.
#include <cstdint>

#include "api/interface_ids.h"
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
    // Slot 92: frames and milliseconds of the statistics window and the total
    // of grabbed frames; null outputs are skipped, all three null 0x80004003.
    virtual HRESULT get_FrameRate(uint32_t* frames, uint32_t* ms, uint32_t* total) = 0;
    // Slots 119, 120: the camera memory window of the host (bytes moved or a
    // negative HRESULT).
    virtual HRESULT read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
    virtual HRESULT write_EEPROM(uint32_t address, const uint8_t* buffer, uint32_t length) = 0;
    // Slot 155: stops, closes the device and deletes the object.
    virtual void Close() = 0;
    // Slot 173: grabbed and delivered frames of the statistics window.
    virtual HRESULT get_FrameStats(uint32_t* frames, uint32_t* ms, uint32_t* totalGrabbed,
                                   uint32_t* delivered, uint32_t* totalDelivered) = 0;
    // Slot 179: writes the settings tree to a file or the camera memory.
    virtual HRESULT export_Cfg(const char* text) = 0;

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
