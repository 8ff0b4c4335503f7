#include "api/open/network_engine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "api/camera/base_impl.h"
#include "api/open/network_camera.h"
#include "net/frame_bytes.h"
#include "net/gige_engine.h"
#include "net/gnet.h"
#include "pipeline/pl_base.h"

namespace vandrel {
namespace {

std::atomic<NetworkEngine*> g_engine{nullptr};

constexpr uint64_t Bit(unsigned n) {
    return uint64_t{1} << n;
}
constexpr uint64_t kTripleByteFlags = Bit(29) | Bit(30);
constexpr uint64_t kDoubleByteFlags =
    Bit(12) | Bit(13) | Bit(14) | Bit(15) | Bit(35) | Bit(36) | Bit(41) | Bit(42) | Bit(53);

// A discovered camera as the enumeration and the open road see it.
class EngineCamera : public NetCamera {
  public:
    EngineCamera(GNet& engine, std::shared_ptr<GCam> camera)
        : engine_(engine), camera_(std::move(camera)) {}
    std::string Address() const override { return camera_->desc().ip; }
    std::string ProductionDate() const override { return camera_->desc().pdate; }
    std::string Oem() const override { return camera_->desc().oem; }
    std::string ModelText() const override { return camera_->desc().model; }
    const char* ModelName() const override {
        const OrvixcamModelInfo* model = camera_->model();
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

class EngineSeam : public NetworkEngine {
  public:
    explicit EngineSeam(GNet& engine) : engine_(engine) {}

    void AppendGigeCameras(std::vector<OrvixcamDeviceV2>& list) override {
        engine_.AppendGigeCameras(list);
    }
    std::shared_ptr<NetCamera> LookupCamera(const char* id) override {
        std::shared_ptr<GCam> camera = engine_.FindCamera(id);
        if (!camera) return nullptr;
        return std::make_shared<EngineCamera>(engine_, std::move(camera));
    }
    HRESULT GetGigeCameraAddress(const char* id, std::string& address) override {
        const std::shared_ptr<GCam> camera = engine_.FindCamera(id);
        if (!camera) return E_INVALIDARG;
        address = camera->desc().ip;
        return S_OK;
    }
    HRESULT ReadGigeId(NetCamera& camera, int32_t kind, void* buffer, uint32_t length,
                       uint32_t timeoutMs) override {
        const std::shared_ptr<GCam> engineCamera = EngineCameraOf(camera);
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
        const std::shared_ptr<GCam> engineCamera = camera ? EngineCameraOf(*camera) : nullptr;
        return MakeNetworkCamera(engineCamera, std::move(cfg), frameBufferSize);
    }

  private:
    GNet& engine_;
};

}  // namespace

HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    const HRESULT hr = GigeEnable(callback, context);
    // Kept, like the engine, for the whole process.
    if (hr == S_OK && GlobalEngine())
        SetRunningNetworkEngine(MakeNetworkEngineSeam(*GlobalEngine()).release());
    return hr;
}

std::unique_ptr<NetworkEngine> MakeNetworkEngineSeam(GNet& engine) {
    return std::make_unique<EngineSeam>(engine);
}

std::shared_ptr<GCam> EngineCameraOf(const NetCamera& camera) {
    const auto* engineCamera = dynamic_cast<const EngineCamera*>(&camera);
    return engineCamera ? engineCamera->camera() : nullptr;
}

NetworkEngine* RunningNetworkEngine() {
    return g_engine.load(std::memory_order_acquire);
}

void SetRunningNetworkEngine(NetworkEngine* engine) {
    g_engine.store(engine, std::memory_order_release);
}

uint32_t NetworkFrameBufferSize(uint64_t flags, uint32_t width, uint32_t height) {
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    uint64_t size = uint64_t{width} * (uint64_t{height} + 1) + 512;
    if (size > kLargest) return 0;
    if (flags & kTripleByteFlags)
        size *= 3;
    else if (flags & kDoubleByteFlags)
        size *= 2;
    // A description too large for one buffer is refused by the caller.
    return size <= kLargest ? static_cast<uint32_t>(size) : 0;
}

uint32_t NetworkFrameBufferSize(const OrvixcamModelInfo& model, uint32_t trailerBytes) {
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    const uint32_t count = std::min<uint32_t>(model.preview, 16);
    if (count == 0) return 0;
    const uint32_t legacy =
        NetworkFrameBufferSize(model.flag, model.res[0].width, model.res[0].height);
    if (legacy == 0) return 0;
    // Every frame the camera may send in any of its formats, trailer
    // included, fits; the legacy size keeps its spare row and room.
    uint64_t size = legacy;
    for (uint32_t r = 0; r < count; ++r) {
        const uint64_t pixels = uint64_t{model.res[r].width} * model.res[r].height;
        for (uint8_t f = 0; f < kPixelFormatCount; ++f) {
            const uint64_t flag = PixelFormatFlag(f);
            if (f == 0 || (flag && (model.flag & flag)))
                size = std::max(size, FrameBytesOnWire(f, pixels, trailerBytes));
        }
    }
    return size <= kLargest ? static_cast<uint32_t>(size) : 0;
}

}  // namespace vandrel
