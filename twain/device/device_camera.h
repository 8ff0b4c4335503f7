#pragma once
// The open camera as the camera device uses it: the few operations of the
// camera library's camera object it needs, so that the device's rules run on
// a fake natively. Destroying it closes the camera.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "api/camera/buffer_record.h"
#include "api/camera/camera_interfaces.h"
#include "win/win_types.h"

namespace vandrel::twain {

// A rectangle as the camera stores it, in whole sensor pixels.
struct CameraRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

enum class CameraRectKind { kExposure, kWhiteBalance };

class DeviceCamera {
  public:
    virtual ~DeviceCamera() = default;

    // The library's camera object itself, for the settings panels; null for
    // a camera that is not one (the device's own rules never need it).
    virtual ICam* Cam() { return nullptr; }

    // Option 59, the open status: false when the call fails.
    virtual bool OpenStatus(int32_t* status) = 0;
    virtual uint64_t ModelFlags() = 0;
    virtual bool ModelLimit() = 0;
    // The option is known to the camera (get_Option does not answer E_NOTIMPL).
    virtual bool HasOption(uint32_t option) = 0;
    // The camera's own pixel-format table.
    virtual std::vector<int32_t> DevicePixelFormats() = 0;

    virtual bool SetOption(uint32_t option, int32_t value) = 0;
    // Pull mode, with an event callback that posts the event to `window`.
    virtual bool Start(void* window) = 0;
    virtual void Stop() = 0;

    // The preview and still resolutions, as width and height.
    virtual std::vector<std::pair<uint32_t, uint32_t>> PreviewResolutions() = 0;
    virtual std::vector<std::pair<uint32_t, uint32_t>> StillResolutions() = 0;
    virtual bool PreviewIndex(uint32_t* index) = 0;
    virtual bool SetPreviewIndex(uint32_t index) = 0;
    virtual bool PreviewSize(uint32_t* width, uint32_t* height) = 0;
    virtual uint32_t StillResolutionCount() = 0;
    virtual bool StillIndex(uint32_t* index) = 0;
    virtual void SetStillIndex(uint32_t index) = 0;
    virtual bool StillSize(uint32_t* width, uint32_t* height) = 0;
    virtual bool Snap(uint32_t index) = 0;

    // Auto exposure is on (true when it cannot be read).
    virtual bool AutoExposure() = 0;
    virtual bool HorizontalFlip() = 0;
    virtual bool VerticalFlip() = 0;
    virtual bool GetRect(CameraRectKind kind, CameraRect* rect) = 0;
    virtual void PutRect(CameraRectKind kind, const CameraRect& rect) = 0;

    virtual void TakeVideoBuffer(BufferRecord* record) = 0;
    virtual void ReturnVideoBuffer(BufferRecord* record) = 0;
    virtual void TakeStillBuffer(BufferRecord* record) = 0;
    virtual void FreeStillBuffer(BufferRecord* record) = 0;
};

class CameraOpener {
  public:
    virtual ~CameraOpener() = default;
    // The camera for an open text; null when none opens.
    virtual std::unique_ptr<DeviceCamera> Open(const win::WideString& text) = 0;
};

}  // namespace vandrel::twain
