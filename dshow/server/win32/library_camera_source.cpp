// The module's camera source: the camera library's own enumeration, with
// room for 128 records. The model table names its models in narrow text; the
// wide names handed out are made once per model and kept for the module's
// life, as long as the table's own.
#if defined(_WIN32)
#include <map>
#include <mutex>

#include "dshow/server/camera_source.h"
#include "vandrelcam.h"
#include "win/utf16.h"

namespace vandrel::dshow {
namespace {

static_assert(VANDRELCAM_MAX == kMaxEnumeratedCameras, "the server enumerates into 128 records");

const win::WCHAR* WideModelName(const OrvixcamModelInfo* model) {
    if (!model || !model->name) return nullptr;
    static std::mutex lock;
    static auto* names = new std::map<const OrvixcamModelInfo*, win::WideString>();
    std::lock_guard<std::mutex> hold(lock);
    auto found = names->find(model);
    if (found == names->end()) found = names->emplace(model, win::WidenUtf8(model->name)).first;
    return found->second.c_str();
}

win::WideString TextOf(const wchar_t* field) {
    size_t length = 0;
    while (length < VANDRELCAM_NAME_LEN && field[length] != 0) ++length;
    return win::WideString(field, length);
}

class LibraryCameraSource final : public CameraSource {
  public:
    std::vector<CameraEntry> Enumerate() override {
        std::vector<OrvixcamDeviceV2> records(VANDRELCAM_MAX);
        const unsigned count = DllEnumCamera(records.data());
        std::vector<CameraEntry> cameras;
        for (unsigned i = 0; i < count && i < VANDRELCAM_MAX; ++i)
            cameras.push_back(CameraEntry{TextOf(records[i].displayname), TextOf(records[i].id),
                                          WideModelName(records[i].model)});
        return cameras;
    }
};

}  // namespace

CameraSource& ServerCameraSource() {
    static auto* source = new LibraryCameraSource();
    return *source;
}

}  // namespace vandrel::dshow
#endif
