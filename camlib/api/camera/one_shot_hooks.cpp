// One-shot white and black balance and the result hooks through which the
// pipeline reports measurements, changed exposure and colour mode, and the
// end of the field-correction captures. Each hook posts its event first and
// then calls the host's callback.
#include "api/camera/base_impl.h"
#include "base/log.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

// Events with no host callback of their own: the three correction hooks at the end of the file
// just post them.
constexpr uint32_t kEventFfcDone = 9;
constexpr uint32_t kEventDfcDone = 10;
constexpr uint32_t kEventFpncDone = 15;

// A refused call leaves the callbacks already stored (and a measurement
// already asked for) untouched, so every test comes before the store.
template <class Callback>
HRESULT StartMeasurement(BaseImpl& camera, PipelineOwner* delivery, std::mutex& mutex,
                         Callback& slot, void*& contextSlot, Callback callback, void* context,
                         Measurement kind, const char* tag, const char* pipelineTag) {
    if (!delivery || !delivery->HasLivePipeline()) return E_UNEXPECTED;
    {
        // Callback and context change together under the lock, so a result hook on another thread
        // cannot pair a new callback with an old context.
        std::lock_guard<std::mutex> lock(mutex);
        slot = callback;
        contextSlot = context;
    }
    VLOG_DEBUG("%s", tag);
    // The hook goes in before the request is raised; otherwise a quick measurement could finish
    // with nowhere to report.
    delivery->InstallResultHook(kind, &camera);
    VLOG_DEBUG("%s", pipelineTag);
    const bool colourOnly = kind != Measurement::kBlackBalance;
    // On a monochrome live pipeline a white-balance request is not raised, yet the call still
    // returns S_OK with the callback stored. Black balance is requested for both kinds of
    // pipeline.
    if (!colourOnly || !delivery->LiveIsMono()) delivery->RequestMeasurement(kind);
    return S_OK;
}

}  // namespace

HRESULT BaseImpl::AwbOnce(PVANDRELCAM_TEMPTINT_CALLBACK callback, void* context) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    if (!Started()) return E_UNEXPECTED;
    // The temptint setting splits the two white-balance calls: nonzero admits AwbOnce, zero admits
    // AwbInit. With settings loaded one of them answers E_NOTIMPL, and without settings both do.
    if (!cfg_ || !cfg_->temptint) return E_NOTIMPL;
    return StartMeasurement(*this, pipeline_, resultCallbackMutex_, tempTintCallback_,
                            tempTintContext_, callback, context, Measurement::kTempTint, "AwbOnce",
                            "PL_AwbOnce");
}

HRESULT BaseImpl::AwbInit(PVANDRELCAM_WBGAIN_CALLBACK callback, void* context) {
    if (HasModelFlag(MF_MONO)) return E_NOTIMPL;
    if (!Started()) return E_UNEXPECTED;
    if (!cfg_ || cfg_->temptint) return E_NOTIMPL;
    return StartMeasurement(*this, pipeline_, resultCallbackMutex_, wbGainCallback_, wbGainContext_,
                            callback, context, Measurement::kWhiteBalanceGain, "AwbInit",
                            "PL_AwbInit");
}

// Black balance has no monochrome or temptint test, so a started camera with a live pipeline is
// enough.
HRESULT BaseImpl::AbbOnce(PVANDRELCAM_BLACKBALANCE_CALLBACK callback, void* context) {
    if (!Started()) return E_UNEXPECTED;
    return StartMeasurement(*this, pipeline_, resultCallbackMutex_, blackBalanceCallback_,
                            blackBalanceContext_, callback, context, Measurement::kBlackBalance,
                            "AbbOnce", "PL_AbbOnce");
}

int BaseImpl::OnExposure() {
    EvtCallback(VANDRELCAM_EVENT_EXPOSURE);
    // The pair is copied under the lock and the lock released before the call. A callback may
    // therefore start a new measurement, which takes this same non-recursive mutex, without
    // deadlock. The other hooks with a callback follow the same pattern.
    std::unique_lock<std::mutex> lock(resultCallbackMutex_);
    const auto callback = exposureCallback_;
    void* const context = exposureContext_;
    lock.unlock();
    if (callback) callback(context);
    return 0;
}

int BaseImpl::OnTempTint(int32_t temperature, int32_t tint) {
    EvtCallback(VANDRELCAM_EVENT_TEMPTINT);
    std::unique_lock<std::mutex> lock(resultCallbackMutex_);
    const auto callback = tempTintCallback_;
    void* const context = tempTintContext_;
    lock.unlock();
    if (callback) callback(temperature, tint, context);
    return 0;
}

int BaseImpl::OnWBGain(const int32_t gains[3]) {
    EvtCallback(VANDRELCAM_EVENT_WBGAIN);
    std::unique_lock<std::mutex> lock(resultCallbackMutex_);
    const auto callback = wbGainCallback_;
    void* const context = wbGainContext_;
    lock.unlock();
    // The host receives the very pointer passed in, not a copy of the three gains.
    if (callback) callback(gains, context);
    return 0;
}

int BaseImpl::OnChrome() {
    EvtCallback(VANDRELCAM_EVENT_CHROME);
    std::unique_lock<std::mutex> lock(resultCallbackMutex_);
    const auto callback = chromeCallback_;
    void* const context = chromeContext_;
    lock.unlock();
    if (callback) callback(context);
    return 0;
}

int BaseImpl::OnBlackBalance(const uint16_t offsets[3]) {
    EvtCallback(VANDRELCAM_EVENT_BLACK);
    std::unique_lock<std::mutex> lock(resultCallbackMutex_);
    const auto callback = blackBalanceCallback_;
    void* const context = blackBalanceContext_;
    lock.unlock();
    // As with the gains, the three offsets reach the host by pointer, uncopied.
    if (callback) callback(offsets, context);
    return 0;
}

void BaseImpl::OnFfcDone() {
    EvtCallback(kEventFfcDone);
}
void BaseImpl::OnDfcDone() {
    EvtCallback(kEventDfcDone);
}
void BaseImpl::OnFpncDone() {
    EvtCallback(kEventFpncDone);
}

}  // namespace vandrel
