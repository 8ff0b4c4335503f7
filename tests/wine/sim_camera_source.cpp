// The camera source of the filter server's test variant: two simulated
// cameras in place of the library's enumeration, as a machine with two
// connected cameras lists them.
#include "dshow/server/camera_source.h"

namespace vandrel::dshow {
namespace {

class SimulatedCameras final : public CameraSource {
  public:
    std::vector<CameraEntry> Enumerate() override {
        return {CameraEntry{L"Sim Cam A", L"tp-1-1", L"Sim Model 1"},
                CameraEntry{L"Sim Cam B", L"tp-1-2", L"Sim Model 2"}};
    }
};

}  // namespace

CameraSource& ServerCameraSource() {
    static auto* source = new SimulatedCameras();
    return *source;
}

}  // namespace vandrel::dshow
