#pragma once
// The open cameras of the process's capture filters: filter objects that
// name the same camera share one open camera through one holder, kept in a
// map from camera id; the first filter opens the camera, the last one to go
// closes it. The map's entries stay once made; an entry whose last filter
// went away is empty until the next open fills it again.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "api/camera/camera_interfaces.h"
#include "win/win_types.h"

namespace vandrel::dshow {

// One open camera and the pins' size-fixed flags, seen by every filter on it.
struct CameraHolder {
    ICam* camera = nullptr;  // null until opened, or after a refused open
    uint8_t previewSizeFixed = 0;
    uint8_t stillSizeFixed = 0;
};

// How the holders open and close a camera: the library's open by id, and
// ICam::Close, each with its trace line.
class CameraOpener {
  public:
    virtual ~CameraOpener() = default;
    // The camera of `openString`, or null.
    virtual ICam* Open(const win::WideString& openString) = 0;
    virtual void Close(ICam& camera) = 0;
};

constexpr size_t kOpenStringChars = 255;  // with the terminator, 256

// "@" in RGB-gain white-balance mode (temp/tint mode off), the id and
// ";registry=", cut to 255 characters.
win::WideString OpenString(bool tempTintMode, win::WideView id);

class CameraHolders {
  public:
    explicit CameraHolders(CameraOpener& opener) : opener_(opener) {}

    // The holder of `id`, opening its camera unless another filter has it
    // open. `*result` keeps its value, or takes 0x800701B1 when the camera
    // cannot be opened, or the negative open result the camera reports
    // (the camera is then closed again).
    std::shared_ptr<CameraHolder> Share(win::WideView id, bool tempTintMode, HRESULT* result);
    // Drops a filter's share; the last share closes the camera.
    void Release(win::WideView id, std::shared_ptr<CameraHolder>& holder);

  private:
    void OpenInto(CameraHolder& holder, const win::WideString& openString, HRESULT* result);

    CameraOpener& opener_;
    std::mutex lock_;
    std::map<win::WideString, std::shared_ptr<CameraHolder>> holders_;
};

}  // namespace vandrel::dshow
