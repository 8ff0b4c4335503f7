// The white-balance, automatic-exposure and black-balance windows, the
// blinking highlight of the exposure window, and the hooks through which the
// pipeline hands the host its histograms and lets the host demosaic or see
// the raw frame.
#include <mutex>

#include "api/camera/base_impl.h"
#include "api/settings_ops/pipeline_reach.h"
#include "base/log.h"

namespace vandrel {
namespace {

enum class Window { kWhiteBalance, kExposure, kBlackBalance };

constexpr uint32_t kHistogramOnce = 1;
constexpr uint32_t kHistogramEveryFrame = 3;

int32_t* WindowOf(PlPipeline& p, Window which) {
    switch (which) {
        case Window::kWhiteBalance:
            return p.awbRect;
        case Window::kExposure:
            return p.aeRect;
        case Window::kBlackBalance:
            break;
    }
    return p.abbRect;
}

// Inside the delivered image and not empty: 0 <= left < right <= width and
// 0 <= top < bottom <= height.
bool ValidWindow(const OrvixcamRect& r, const PlPipeline& p) {
    return r.left >= 0 && r.left < r.right && r.right <= p.width && r.top >= 0 &&
           r.top < r.bottom && r.bottom <= p.height;
}

// Checks the rectangle against the live pipeline's image and stores it as
// `which` (and, with `alsoBlack`, as the black-balance window too). The
// automatic exposure reads the windows on the grab thread under the slot
// lock, so they change under it as well as under the frame lock.
HRESULT StoreWindow(const BaseImpl& camera, const OrvixcamRect* rect, Window which,
                    bool alsoBlack) {
    if (!rect) return E_POINTER;
    return ChangeLive(camera, [&](PlBase& pl, PlPipeline& p) {
        if (!ValidWindow(*rect, p)) return E_INVALIDARG;
        PlLock slots(pl.slotMutex);
        if (!slots.locked()) return E_FAIL;
        const int32_t values[4] = {rect->left, rect->top, rect->right, rect->bottom};
        std::copy_n(values, 4, WindowOf(p, which));
        if (alsoBlack) std::copy_n(values, 4, p.abbRect);
        return S_OK;
    });
}

HRESULT ReadWindow(const BaseImpl& camera, OrvixcamRect* rect, Window which) {
    if (!rect) return E_POINTER;
    return ReadLive(camera, [&](const PlPipeline& p) {
        const int32_t* r = WindowOf(const_cast<PlPipeline&>(p), which);
        *rect = OrvixcamRect{r[0], r[1], r[2], r[3]};
        return S_OK;
    });
}

// The white-balance window goes to a camera with its own image processor.
void SendWhiteBalanceWindow(const BaseImpl& camera) {
    PlBase* pl = PipelineObjectOf(camera);
    if (pl && camera.HasModelFlag(MF_ISP)) (void)pl->SendAwbRect();
}

// Installs the histogram hook with `mode` in the pipeline object (for the
// next pipeline) and in the live one.
HRESULT InstallHistogramHook(const BaseImpl& camera, PVANDRELCAM_HISTOGRAM_CALLBACK callback,
                             void* context, uint32_t mode) {
    return ChangeLive(camera, [&](PlBase& pl, PlPipeline& p) {
        pl.histoCallback = callback;
        pl.histoContext = context;
        pl.histoQuery = mode;
        p.histoCallback = callback;
        p.histoContext = context;
        p.histoQuery = mode;
        p.histoRequest = static_cast<uint8_t>(mode);
        return S_OK;
    });
}

// The pipeline's form of a demosaic callback, calling the host's.
int CallHostDemosaic(uint32_t fourCc, int32_t width, int32_t height, const void* raw, void* out,
                     uint8_t bitDepth, void* context) {
    const auto* host = static_cast<const HostDemosaic*>(context);
    if (host->callback) host->callback(fourCc, width, height, raw, out, bitDepth, host->context);
    return 0;
}

}  // namespace

HRESULT BaseImpl::put_AWBAuxRect(const OrvixcamRect* rect) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    const HRESULT hr = StoreWindow(*this, rect, Window::kWhiteBalance, false);
    if (hr >= 0) SendWhiteBalanceWindow(*this);
    return hr;
}

HRESULT BaseImpl::get_AWBAuxRect(OrvixcamRect* rect) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    return ReadWindow(*this, rect, Window::kWhiteBalance);
}

HRESULT BaseImpl::put_AEAuxRect(const OrvixcamRect* rect) {
    const HRESULT hr = StoreWindow(*this, rect, Window::kExposure, false);
    if (hr < 0) return hr;
    PlBase* pl = PipelineObjectOf(*this);
    if (pl && HasModelFlag(MF_ISP | MF_AE_HW_RECT)) (void)pl->SendAeRect();
    return hr;
}

HRESULT BaseImpl::get_AEAuxRect(OrvixcamRect* rect) {
    return ReadWindow(*this, rect, Window::kExposure);
}

HRESULT BaseImpl::put_ABBAuxRect(const OrvixcamRect* rect) {
    const HRESULT hr = StoreWindow(*this, rect, Window::kBlackBalance, false);
    if (hr >= 0) SendWhiteBalanceWindow(*this);
    return hr;
}

HRESULT BaseImpl::get_ABBAuxRect(OrvixcamRect* rect) {
    return ReadWindow(*this, rect, Window::kBlackBalance);
}

// The rectangle it checks becomes the white-balance window, and the
// black-balance window follows it; reporting success while keeping the old
// window would leave the host believing a window it never got.
HRESULT BaseImpl::put_WBRect(const OrvixcamRect* rect) {
    const HRESULT hr = StoreWindow(*this, rect, Window::kWhiteBalance, true);
    if (hr >= 0) SendWhiteBalanceWindow(*this);
    return hr;
}

HRESULT BaseImpl::get_WBRect(OrvixcamRect* rect) {
    return ReadWindow(*this, rect, Window::kWhiteBalance);
}

HRESULT BaseImpl::put_AEAuxRectBlink(int32_t on) {
    return ChangeLive(*this, [&](PlBase&, PlPipeline& p) {
        p.aeMarker = on != 0 ? 1 : 0;
        return S_OK;
    });
}

HRESULT BaseImpl::get_AEAuxRectBlink(int32_t* on) {
    return ReadLiveValue(*this, on, [](const PlPipeline& p) { return p.aeMarker != 0; });
}

HRESULT BaseImpl::GetHistogram(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context) {
    if (!Started()) return E_UNEXPECTED;
    return InstallHistogramHook(*this, callback, context,
                                histogram_ ? kHistogramEveryFrame : kHistogramOnce);
}

HRESULT BaseImpl::put_PipelineHook(PVANDRELCAM_HISTOGRAM_CALLBACK callback, void* context,
                                   uint32_t mode) {
    if (!Started()) return E_UNEXPECTED;
    return InstallHistogramHook(*this, callback, context, mode);
}

HRESULT BaseImpl::GetHistogramV2(PVANDRELCAM_HISTOGRAM_CALLBACK_V2 callback, void* context) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return E_UNEXPECTED;
    PlLock frames(pl->processing);
    if (!frames.locked()) return E_FAIL;
    pl->fullHistoCallback = callback;
    pl->fullHistoContext = context;
    if (PlPipeline* p = pl->Live()) {
        p->fullHistoCallback = callback;
        p->fullHistoContext = context;
    }
    return S_OK;
}

void BaseImpl::put_Demosaic(PVANDRELCAM_DEMOSAIC_CALLBACK callback, void* context) {
    PlBase* pl = PipelineObjectOf(*this);
    if (!pl) return;
    PlLock frames(pl->processing);
    if (!frames.locked()) return;
    hostDemosaic_ = HostDemosaic{callback, context};
    const DemosaicCallback hook = callback ? &CallHostDemosaic : nullptr;
    void* const hookContext = callback ? &hostDemosaic_ : nullptr;
    pl->demosaicCallback = hook;
    pl->demosaicContext = hookContext;
    for (PlPipeline* p : {pl->pipeline8.get(), pl->pipeline16.get()}) {
        if (!p) continue;
        p->demosaicCallback = hook;
        p->demosaicContext = hookContext;
    }
}

void BaseImpl::put_FrameHook(FrameHookCallback callback, void* context) {
    frameHook_ = callback;
    frameHookContext_ = context;
}

}  // namespace vandrel
