// The module's way to open a camera for its filters: the camera library's
// open by identifier, with the open and close trace lines.
#if defined(_WIN32)
#include "dshow/server/win32/module_filters.h"

#include "api/camera/camera_interfaces.h"
#include "api/exports/api_trace.h"
#include "api/open/open_road.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

class LibraryCameraOpener final : public CameraOpener {
  public:
    ICam* Open(const win::WideString& openString) override {
        VTRACE("Orvixcam_Open", "%ls", openString.c_str());
        BaseImpl* camera = OpenInternal(win::NarrowUtf8(openString).c_str());
        return camera ? CameraOf(HandleOfCamera(camera)) : nullptr;
    }
    void Close(ICam& camera) override {
        VTRACE("Orvixcam_Close", "%p", static_cast<void*>(&camera));
        camera.Close();
    }
};

}  // namespace

CameraHolders& ModuleCameraHolders() {
    static auto* opener = new LibraryCameraOpener();
    static auto* holders = new CameraHolders(*opener);
    return *holders;
}

}  // namespace vandrel::dshow
#endif
