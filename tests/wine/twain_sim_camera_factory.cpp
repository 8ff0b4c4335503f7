// The camera device of the data source's test variant: the device proper
// with one simulated camera in place of the library's, whose preview frames
// and stills are the test pattern at 1001 x 750 (rows that need padding) and
// whose stills arrive as the library's still event to the dialog.
#include <vector>

#include "twain/device/test_pattern.h"
#include "twain/win32/camera_device_factory.h"
#include "twain/win32/device/win32_camera_device.h"
#include "twain/xfer/image_geometry.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {
namespace {

constexpr uint32_t kWidth = 1001, kHeight = 750;

class SimulatedCamera final : public DeviceCamera {
  public:
    // A row takes 1001 x 3 = 3003 bytes, padded to 3004, so the buffer is 3004 x 750 bytes. It is
    // filled once here and serves both preview and stills.
    SimulatedCamera() : pattern_(RowStride(kWidth) * kHeight) {
        FillTestPattern(pattern_.data(), kWidth, kHeight, RowStride(kWidth));
    }
    bool OpenStatus(int32_t* status) override { return *status = 0, true; }
    uint64_t ModelFlags() override { return 0; }
    bool ModelLimit() override { return true; }
    bool HasOption(uint32_t) override { return false; }
    std::vector<int32_t> DevicePixelFormats() override { return {}; }
    bool SetOption(uint32_t, int32_t) override { return true; }
    // The window is kept as the target for Snap's event, so Start has to come before the first
    // Snap.
    bool Start(void* window) override { return window_ = static_cast<HWND>(window), true; }
    void Stop() override {}
    std::vector<std::pair<uint32_t, uint32_t>> PreviewResolutions() override {
        return {{kWidth, kHeight}};
    }
    std::vector<std::pair<uint32_t, uint32_t>> StillResolutions() override {
        // The same size twice, so that index 1 exists and differs from the preview's index 0 while
        // the images stay identical. The count in StillResolutionCount must agree with this list.
        return {{kWidth, kHeight}, {kWidth, kHeight}};
    }
    bool PreviewIndex(uint32_t* index) override { return *index = 0, true; }
    bool SetPreviewIndex(uint32_t) override { return true; }
    bool PreviewSize(uint32_t* w, uint32_t* h) override { return *w = kWidth, *h = kHeight, true; }
    uint32_t StillResolutionCount() override { return 2; }
    // The still resolution differs from the preview's, so every transfer snaps.
    bool StillIndex(uint32_t* index) override { return *index = 1, true; }
    // The choice is dropped, so StillIndex goes on answering 1 and transfers keep snapping.
    void SetStillIndex(uint32_t) override {}
    bool StillSize(uint32_t* w, uint32_t* h) override { return *w = kWidth, *h = kHeight, true; }
    bool Snap(uint32_t) override {
        // Posted, not sent: Snap returns before the dialog handles the event, as with a camera
        // that delivers later. Without a window it reports failure.
        return window_ && ::PostMessageW(window_, kMsgCameraEvent, 5, 0);
    }
    bool AutoExposure() override { return true; }
    bool HorizontalFlip() override { return false; }
    bool VerticalFlip() override { return false; }
    bool GetRect(CameraRectKind, CameraRect*) override { return false; }
    void PutRect(CameraRectKind, const CameraRect&) override {}
    void TakeVideoBuffer(BufferRecord* r) override { Lend(r); }
    // Only the record is cleared; the pixels belong to the camera and there is nothing to free.
    void ReturnVideoBuffer(BufferRecord* r) override { *r = {}; }
    void TakeStillBuffer(BufferRecord* r) override { Lend(r); }
    void FreeStillBuffer(BufferRecord* r) override { *r = {}; }

  private:
    // Lends a pointer to the shared pattern, not a copy, so a record must not be used after the
    // camera is destroyed. Preview and still records may be out at the same time.
    void Lend(BufferRecord* r) {
        *r = {};
        r->data = pattern_.data();
        r->info.width = kWidth;
        r->info.height = kHeight;
    }
    std::vector<uint8_t> pattern_;
    HWND window_ = nullptr;
};

class SimulatedOpener final : public CameraOpener {
  public:
    std::unique_ptr<DeviceCamera> Open(const win::WideString& text) override {
        // The text must match exactly: the id listed by OneSimulatedCamera, then ";registry=" with
        // nothing behind it. Changing the id there means changing it here too.
        if (text != VWTEXT("tp-sim-1;registry=")) return nullptr;
        return std::make_unique<SimulatedCamera>();
    }
};

CameraList OneSimulatedCamera() {
    CameraList list;
    OrvixcamDeviceV2& camera = list.records[list.count++];
    wcscpy(camera.displayname, L"Sim Cam");
    wcscpy(camera.id, L"tp-sim-1");
    return list;
}

}  // namespace

DeviceFactory CameraDeviceFactory(CDataSource* const& source) {
    // Captures the caller's pointer variable by reference and reads it only when a device is made,
    // so the source may be set after the factory is built. That variable must outlive the factory.
    return [&source]() -> std::unique_ptr<CTWAIN> {
        CDataSource* const self = source;
        // With no source set, default display metrics are used.
        return std::make_unique<Win32CameraDevice>(
            win::Win32Registry(), self ? self->display() : DisplayMetrics{},
            [] { return CopyTouches{}; }, std::make_unique<SimulatedOpener>(), &OneSimulatedCamera);
    };
}

}  // namespace vandrel::twain
