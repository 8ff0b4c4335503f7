/*
 * Runs a firmware update on a camera opened through the ordinary open road. RunFirmwareUpdate
 * fills an UpdateRequest and hands it to update() with an OpenRoadTarget; the target opens the
 * camera and wraps it in a CameraSession, through which the engine reaches the model name, the
 * hardware version, the LED and the firmware transfer. Destroying a session closes its camera.
 */
#include "api/open/update_road.h"

#include <atomic>

#include "api/camera/base_impl.h"
#include "api/open/open_road.h"
#include "base/clock.h"
#include "settings/firmware/update_engine.h"

namespace vandrel {
namespace {

constexpr char kUpdateOpenParameter[] = ";updatefw=";
constexpr int8_t kGigeFirmwareKind = 'E';

// Loaded once for each update, so a change made while one runs affects only the next.
std::atomic<PauseFn> g_updatePause{&SleepMs};

// A camera object opened for the update; closed with the session.
class CameraSession : public UpdateSession {
  public:
    explicit CameraSession(BaseImpl& camera)
        : camera_(camera), update_(Find<IUpdate>(kIidIUpdate)) {}
    ~CameraSession() override { camera_.Close(); }

    HRESULT OpenResult() override { return camera_.EnsureOpen(); }
    std::string ModelName() override {
        char name[64] = {};
        ISerialNumber* serial = Find<ISerialNumber>(kIidISerialNumber);
        // An absent interface and a failed read both give an empty name.
        if (!serial || serial->get_ModelName(name) < 0) return {};
        return name;
    }
    HRESULT HardwareVersion(std::string& text) override {
        char version[17] = {};  // 16 bytes, not always terminated
        IVersion* identity = Find<IVersion>(kIidIVersion);
        if (!identity) return E_NOTIMPL;
        const HRESULT hr = identity->get_HwVersion(version);
        // The text is replaced only on success, and the seventeenth zero byte ends a version that
        // fills all sixteen.
        if (hr >= 0) text = version;
        return hr;
    }
    bool IsNetwork() const override { return camera_.HasModelFlag(MF_NETWORK); }
    void SetLed(uint16_t state, uint16_t period) override {
        camera_.put_LEDState(0, state, period);
    }
    UpdatePort& Port() override { return *update_; }
    HRESULT GigeWrite(uint32_t length, const void* data) override {
        Cam* device = camera_.Device();
        // The device part can be missing, in which case the transfer answers E_NOTIMPL. GigeRead
        // uses the same kind byte.
        return device ? device->GigeWrite(kGigeFirmwareKind, length, data) : E_NOTIMPL;
    }
    HRESULT GigeRead(uint32_t length, void* buffer) override {
        Cam* device = camera_.Device();
        return device ? device->GigeRead(kGigeFirmwareKind, length, buffer) : E_NOTIMPL;
    }

  private:
    template <class Interface>
    Interface* Find(const Iid& iid) {
        void* found = nullptr;
        if (camera_.QueryInterface(iid, &found) < 0) return nullptr;
        return static_cast<Interface*>(found);
    }

    BaseImpl& camera_;
    IUpdate* update_;  // every camera object has one
};

class OpenRoadTarget : public UpdateTarget {
  public:
    std::unique_ptr<UpdateSession> Open(const std::string& id) override {
        // The appended parameter keeps the text from being empty or a lone marker, so OpenCamera
        // always passes it to OpenInternal: "" becomes ";updatefw=" and does not take the
        // first-camera path.
        BaseImpl* camera = OpenCamera((id + kUpdateOpenParameter).c_str());
        if (!camera) return nullptr;
        return std::make_unique<CameraSession>(*camera);
    }
};

}  // namespace

HRESULT RunFirmwareUpdate(const std::string& id, const char* path,
                          PVANDRELCAM_PROGRESS_CALLBACK callback, void* context,
                          const std::string& keyFile) {
    UpdateRequest request;
    request.id = id;
    request.path = path ? path : "";
    request.keyFile = keyFile;
    request.callback = callback;
    request.context = context;
    OpenRoadTarget target;
    return update(request, target, g_updatePause.load());
}

void SetUpdatePause(PauseFn pause) {
    // Null restores the ordinary sleep, so the stored function is never null.
    g_updatePause = pause ? pause : &SleepMs;
}

}  // namespace vandrel
