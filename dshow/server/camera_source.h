#pragma once
// The cameras the server publishes, as the camera library enumerates them
// (room for 128): display name and identifier, each at most 63 characters,
// and the model's display name, which lives as long as the module.
#include <vector>

#include "win/win_types.h"

namespace vandrel::dshow {

constexpr size_t kMaxEnumeratedCameras = 128;
constexpr size_t kCameraTextChars = 63;

struct CameraEntry {
    win::WideString displayName;
    win::WideString id;
    const win::WCHAR* modelName = nullptr;
};

class CameraSource {
  public:
    virtual ~CameraSource() = default;
    // The connected cameras in enumeration order.
    virtual std::vector<CameraEntry> Enumerate() = 0;
};

// The module's camera source: the camera library's enumeration in the
// release build; the test variant links a source of simulated cameras in
// its place.
CameraSource& ServerCameraSource();

// DshowGetModelName: the model name of camera `index`, or null beyond the
// enumeration.
const win::WCHAR* CameraModelName(CameraSource& source, unsigned index);

}  // namespace vandrel::dshow
