#pragma once
// The camera device's camera seam over the camera library's camera object:
// opened by text through the library's open road, started in pull mode with
// an event callback that only posts, closed when it goes.
#include <memory>
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "twain/device/device_camera.h"

namespace vandrel::twain {

// Runs on a library thread: it may only post `event` to the window `context`.
using CameraEventPost = void (*)(unsigned event, void* context);

// The camera's own pixel formats (index -1 asks their number); a failed
// entry is left out, a failed count gives none.
std::vector<int32_t> DevicePixelFormatsOf(ICam& camera);

class LibraryCamera final : public DeviceCamera {
  public:
    LibraryCamera(ICam& camera, CameraEventPost post);
    ~LibraryCamera() override;
    LibraryCamera(const LibraryCamera&) = delete;
    LibraryCamera& operator=(const LibraryCamera&) = delete;

    ICam* Cam() override { return &camera_; }
    bool OpenStatus(int32_t* status) override;
    uint64_t ModelFlags() override;
    bool ModelLimit() override { return camera_.get_ModelLimit(); }
    bool HasOption(uint32_t option) override;
    std::vector<int32_t> DevicePixelFormats() override;
    bool SetOption(uint32_t option, int32_t value) override;
    bool Start(void* window) override;
    void Stop() override;
    std::vector<std::pair<uint32_t, uint32_t>> PreviewResolutions() override;
    std::vector<std::pair<uint32_t, uint32_t>> StillResolutions() override;
    bool PreviewIndex(uint32_t* index) override;
    bool SetPreviewIndex(uint32_t index) override;
    bool PreviewSize(uint32_t* width, uint32_t* height) override;
    uint32_t StillResolutionCount() override;
    bool StillIndex(uint32_t* index) override;
    void SetStillIndex(uint32_t index) override;
    bool StillSize(uint32_t* width, uint32_t* height) override;
    bool Snap(uint32_t index) override;
    bool AutoExposure() override;
    bool HorizontalFlip() override;
    bool VerticalFlip() override;
    bool GetRect(CameraRectKind kind, CameraRect* rect) override;
    void PutRect(CameraRectKind kind, const CameraRect& rect) override;
    void TakeVideoBuffer(BufferRecord* record) override { camera_.TakeVideoBuffer(record); }
    void ReturnVideoBuffer(BufferRecord* record) override { camera_.ReturnVideoBuffer(record); }
    void TakeStillBuffer(BufferRecord* record) override { camera_.TakeStillBuffer(record); }
    void FreeStillBuffer(BufferRecord* record) override { camera_.FreeStillBuffer(record); }

  private:
    ICam& camera_;
    IStillImage* still_ = nullptr;
    CameraEventPost post_;
};

class LibraryCameraOpener final : public CameraOpener {
  public:
    explicit LibraryCameraOpener(CameraEventPost post) : post_(post) {}
    // The text is narrowed as the library's identifiers are: plain ASCII.
    std::unique_ptr<DeviceCamera> Open(const win::WideString& text) override;

  private:
    CameraEventPost post_;
};

}  // namespace vandrel::twain
