#include "api/camera/base_impl.h"
#include "api/open/camera_by_id.h"
#include "api/open/open_road.h"
#include "win/device_replug.h"
#include "win/utf16.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// The camera replug opens once its node is back, through the open road. (The
// layer's HRESULT is 32 bits; the system's is a long of the same width.)
class ReopenedCamera final : public win::ReplugCamera {
  public:
    ~ReopenedCamera() override { Close(); }

    win::HRESULT Open(const std::string& id) override {
        camera_ = OpenInternal(id.c_str());
        if (!camera_) return E_FAIL;
        int32_t opened = S_OK;
        if (camera_->get_Option(VANDRELCAM_OPTION_DEVICE_OPEN_RESULT, &opened) >= 0 && opened < 0) {
            Close();
            return static_cast<win::HRESULT>(opened);
        }
        return S_OK;
    }
    win::HRESULT Reset() override {
        return camera_ ? camera_->put_Option(VANDRELCAM_OPTION_DEVICE_RESET, 1) : E_UNEXPECTED;
    }
    void Close() override {
        if (camera_) camera_->Close();
        camera_ = nullptr;
    }

  private:
    BaseImpl* camera_ = nullptr;  // owned until its Close
};

}  // namespace

HRESULT ReplugCamera(const char* id) {
    ReopenedCamera camera;
    return win::ReplugById(win::Win32ConfigManager(), win::Win32Clock(),
                           win::WidenUtf8(id ? id : ""), camera);
}

}  // namespace vandrel
