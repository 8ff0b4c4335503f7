#include "api/open/network_camera.h"

#include "api/camera/base_impl.h"
#include "api/camera/pl_base_owner.h"
#include "net/gcam.h"
#include "net/gimpl.h"
#include "pipeline/pixel_formats.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

// The pipeline object's model record, built before the device that points
// at its resolutions and kept as long as it.
struct NetworkModelRecord {
    explicit NetworkModelRecord(const OrvixcamModelInfo* info) { BuildPlBaseRecord(info, record); }
    PlBaseRecord record;
};

// Resolutions of the pipeline: with bin/skip readout every resolution but
// the first also has its binned variant.
uint32_t ReadoutCount(const OrvixcamModelInfo& info) {
    const uint32_t n = info.preview;
    return (info.flag & MF_BINSKIP) && n > 0 ? 2 * n - 1 : n;
}

class ImplGam;

// The camera object's view of the network device's pipeline object: the
// lazy open hands the device the two frame hooks, lending each buffer with
// the bytes it holds.
class NetworkPipelineOwner final : public PlBaseOwner {
  public:
    NetworkPipelineOwner(GImpl& device, const FrontBufferImpl& ring)
        : PlBaseOwner(device), device_(device), ring_(ring) {}

    void OpenDevice(const FrameHooks& hooks) override {
        FrameSource source;
        if (hooks.source) {
            source = [take = hooks.source, this] {
                FrameRecord* record = take();
                return FrameLoan{record, record ? size_t{ring_.BufferSize()} : 0};
            };
        }
        FrameSink sink;
        if (hooks.sink)
            sink = [give = hooks.sink](FrontBuffer* frame, bool filled) {
                give(static_cast<FrameRecord*>(frame), filled);
            };
        device_.OpenOnce(std::move(source), std::move(sink));
    }

  private:
    GImpl& device_;
    const FrontBufferImpl& ring_;
};

class ImplGam final : private NetworkModelRecord, public BaseImpl, public GImpl {
  public:
    ImplGam(std::shared_ptr<GCam> camera, std::unique_ptr<Implcfg> cfg, uint32_t frameBytes)
        : NetworkModelRecord(camera->model()),
          BaseImpl(frameBytes, camera->model(), std::move(cfg)),
          GImpl(camera, record.model, BaseImpl::Settings(), ReadoutCount(*camera->model()),
                frameBytes),
          owner_(*this, *this) {
        BaseImpl::SetDevice(static_cast<Cam*>(this), nullptr);
        SetPipeline(&owner_);
        if (camera->model()->ioctrol) SetIo(static_cast<IoLines*>(this));
        SetEventFunction([this](uint32_t code) { EvtCallback(code); });
    }
    ~ImplGam() override {
        // A session still held (the object was never closed) ends before the
        // parts the engine would call into go.
        if (GImpl::SessionId() != 0) GImpl::close();
    }

    HRESULT StartCamera(int32_t resolution) override { return StartStream(resolution); }
    void StopCamera() override {
        StopStream();
        StopPipeline();
    }
    // A network camera has no still capture of its own: stills come from the
    // video stream.
    void StillCapture(int32_t, uint8_t, uint8_t) override {}
    void StillFrame(StillFrameResult& result, void*, void*, uint8_t, const RunFlag*,
                    uint32_t) override {
        result = StillFrameResult{};
        result.status = -1;
        result.pixelFormat = kPixelFormatNone;
    }

  private:
    NetworkPipelineOwner owner_;
};

}  // namespace

std::unique_ptr<BaseImpl> MakeNetworkCamera(std::shared_ptr<GCam> camera,
                                            std::unique_ptr<Implcfg> cfg, uint32_t frameBytes) {
    if (!camera || !camera->model()) return nullptr;
    return std::make_unique<ImplGam>(std::move(camera), std::move(cfg), frameBytes);
}

}  // namespace vandrel
