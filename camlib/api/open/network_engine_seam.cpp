// The network engine seam served by a socket engine (GNet): the process's
// own, or one a test runs.
#include "api/camera/base_impl.h"
#include "api/open/network_camera.h"
#include "api/open/network_engine.h"
#include "net/gige_engine.h"
#include "net/gnet.h"

namespace vandrel {
namespace {

// A discovered camera as the enumeration and the open road see it.
class EngineCamera : public NetCamera {
  public:
    // The shared pointer keeps the camera alive as long as this wrapper, but the engine is held by
    // reference and must outlive it.
    EngineCamera(GNet& engine, std::shared_ptr<GCam> camera)
        : engine_(engine), camera_(std::move(camera)) {}
    std::string Address() const override { return camera_->desc().ip; }
    std::string ProductionDate() const override { return camera_->desc().pdate; }
    std::string Oem() const override { return camera_->desc().oem; }
    std::string ModelText() const override { return camera_->desc().model; }
    const char* ModelName() const override {
        const OrvixcamModelInfo* model = camera_->model();
        // A missing model record and a record without a name both give an empty text, so the
        // result is never null.
        return model && model->name ? model->name : "";
    }
    const OrvixcamModelInfo* Model() const override { return camera_->model(); }
    uint32_t TrailerBytes() const override { return camera_->desc().extrabytes; }
    std::string StoredName() const override { return engine_.NameOf(*camera_); }
    const std::shared_ptr<GCam>& camera() const { return camera_; }

  private:
    GNet& engine_;
    std::shared_ptr<GCam> camera_;
};

// Serves the engine interface from the GNet it was built on. Cameras go out wrapped as
// EngineCamera and are unwrapped by EngineCameraOf when they come back in, so callers of the
// interface need not know GCam.
class EngineSeam : public NetworkEngine {
  public:
    explicit EngineSeam(GNet& engine) : engine_(engine) {}

    void AppendGigeCameras(DeviceList& list) override { engine_.AppendGigeCameras(list); }
    std::shared_ptr<NetCamera> LookupCamera(const char* id) override {
        std::shared_ptr<GCam> camera = engine_.FindCamera(id);
        if (!camera) return nullptr;
        // A new wrapper is made for each lookup, so the address of a NetCamera does not identify
        // the camera behind it.
        return std::make_shared<EngineCamera>(engine_, std::move(camera));
    }
    HRESULT GetGigeCameraAddress(const char* id, std::string& address) override {
        const std::shared_ptr<GCam> camera = engine_.FindCamera(id);
        // The address is written only on success; an unknown id leaves the caller's text as it
        // was.
        if (!camera) return E_INVALIDARG;
        address = camera->desc().ip;
        return S_OK;
    }
    HRESULT ReadGigeId(NetCamera& camera, int32_t kind, void* buffer, uint32_t length,
                       uint32_t timeoutMs) override {
        const std::shared_ptr<GCam> engineCamera = EngineCameraOf(camera);
        // A NetCamera that is not an EngineCamera has no GCam behind it and is refused before the
        // buffer is touched.
        if (!engineCamera) return E_INVALIDARG;
        return engineCamera->ReadGigeId(kind, buffer, length, timeoutMs);
    }
    HRESULT WriteGigeId(NetCamera& camera, uint32_t kind, const void* data, uint32_t length,
                        uint32_t wait, uint32_t timeoutMs) override {
        const std::shared_ptr<GCam> engineCamera = EngineCameraOf(camera);
        if (!engineCamera) return E_INVALIDARG;
        return engineCamera->WriteGigeId(static_cast<int32_t>(kind), data,
                                         static_cast<int32_t>(length), wait != 0, timeoutMs);
    }
    std::unique_ptr<BaseImpl> BuildCamera(std::shared_ptr<NetCamera> camera,
                                          std::unique_ptr<Implcfg> cfg,
                                          uint32_t frameBufferSize) override {
        // A null or foreign camera reaches MakeNetworkCamera as a null GCam, and that function
        // decides the outcome. The settings object is moved on, so its ownership leaves this
        // method.
        const std::shared_ptr<GCam> engineCamera = camera ? EngineCameraOf(*camera) : nullptr;
        return MakeNetworkCamera(engineCamera, std::move(cfg), frameBufferSize);
    }

  private:
    GNet& engine_;
};

}  // namespace

// The seam stores only a reference, so the engine must outlive the returned object.
std::unique_ptr<NetworkEngine> MakeNetworkEngineSeam(GNet& engine) {
    return std::make_unique<EngineSeam>(engine);
}

std::shared_ptr<GCam> EngineCameraOf(const NetCamera& camera) {
    // The cast tests the object's real type, so a NetCamera of another class gives null instead of
    // being misread.
    const auto* engineCamera = dynamic_cast<const EngineCamera*>(&camera);
    return engineCamera ? engineCamera->camera() : nullptr;
}

}  // namespace vandrel
