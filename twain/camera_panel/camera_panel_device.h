#pragma once
// The camera device as the camera panel uses it: the cameras connected now,
// the chosen camera's opening, its resolutions, and the panels' codes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "twain/camera_panel/camera_list.h"
#include "twain/device/window_types.h"
#include "twain/panels/panel_device.h"
#include "twain/preview/zoom.h"
#include "win/win_types.h"

namespace vandrel::twain {

struct CameraResolutions {
    std::vector<std::string> preview;  // "%d * %d"
    std::vector<std::string> still;    // empty without still resolutions
    uint32_t previewIndex = 0;         // 0 when it cannot be read
    uint32_t stillIndex = 0;
};

class CameraPanelDevice : public PanelDevice {
  public:
    virtual CameraList EnumerateCameras() = 0;
    virtual bool OpenChosenCamera(const win::WCHAR* cameraId) = 0;
    virtual bool SelectResolution(uint32_t index, bool still) = 0;
    virtual CameraResolutions Resolutions() = 0;
    virtual void NotifyPanels(int code) = 0;
    // The preview's exposure and white-balance rectangles again from the
    // camera, mirrored by its flips (after a flip changed).
    virtual void ReadCameraRects() = 0;
    // The preview's zoom, and the percent that fits the image to it.
    virtual Zoom CurrentZoom() const = 0;
    virtual void SetZoom(int numerator, int denominator) = 0;
    virtual std::optional<int> FitZoomPercent() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual WindowHandle MainDialog() const = 0;

  protected:
    ~CameraPanelDevice() = default;
};

}  // namespace vandrel::twain
