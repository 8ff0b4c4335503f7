// Exports of streaming: start in its four forms, stop, pause, flush, close,
// stills, trigger and the frame statistics. Each is the trace line, the
// null-handle rule, the export's own checks, then one call into the camera.
#include "api/camera/base_impl.h"
#include "api/camera/camera_interfaces.h"
#include "api/exports/export_traces.h"
#include "vandrelcam.h"

using namespace vandrel;

namespace {

BaseImpl& Camera(HVandrelcam h) {
    return *static_cast<BaseImpl*>(CameraOf(h));
}

// Pull mode needs an event callback present; this one does nothing.
void NullEventCallback(unsigned, void*) {}

HRESULT StartPullMode(HVandrelcam h, PVANDRELCAM_EVENT_CALLBACK funEvent, void* ctxEvent) {
    VTRACE_EXPORT(kTrace_StartPullModeWithCallback, static_cast<void*>(h),
                  reinterpret_cast<void*>(funEvent), ctxEvent);
    if (!h) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.event = funEvent ? funEvent : &NullEventCallback;
    callbacks.eventContext = ctxEvent;
    return Camera(h).start(callbacks);
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_StartPushMode(HVandrelcam h, PVANDRELCAM_DATA_CALLBACK funData,
                                                void* ctxData) {
    VTRACE_EXPORT(kTrace_StartPushMode, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData);
    if (!h) return E_INVALIDARG;
    if (!funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.header = funData;
    callbacks.dataContext = ctxData;
    return Camera(h).start(callbacks);
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV2(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData) {
    VTRACE_EXPORT(kTrace_StartPushModeV2, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData);
    if (!h) return E_INVALIDARG;
    if (!funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    return Camera(h).start(callbacks);
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV3(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData,
                                                  PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                  void* ctxEvent) {
    VTRACE_EXPORT(kTrace_StartPushModeV3, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData, reinterpret_cast<void*>(funEvent), ctxEvent);
    if (!h) return E_INVALIDARG;
    if (!funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    callbacks.event = funEvent;
    callbacks.eventContext = ctxEvent;
    return Camera(h).start(callbacks);
}

VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithCallback(HVandrelcam h,
                                                            PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                            void* ctxEvent) {
    return StartPullMode(h, funEvent, ctxEvent);
}

VANDRELCAM_API HRESULT DllStartPullModeWithCallback(HVandrelcam h,
                                                    PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                    void* ctxEvent) {
    return StartPullMode(h, funEvent, ctxEvent);
}

// 0, or 0x8001010E from a callback of the camera's own stream (it would
// join the thread it runs on).
VANDRELCAM_API HRESULT Vandrelcam_Stop(HVandrelcam h) {
    VTRACE_EXPORT(kTrace_Stop, static_cast<void*>(h));
    if (!h) return E_INVALIDARG;
    const HRESULT hr = Camera(h).stop();
    return hr == RPC_E_WRONG_THREAD ? hr : S_OK;
}

VANDRELCAM_API HRESULT Vandrelcam_Pause(HVandrelcam h, int bPause) {
    VTRACE_EXPORT(kTrace_Pause, static_cast<void*>(h), bPause);
    if (!h) return E_INVALIDARG;
    return Camera(h).Pause(bPause ? 1 : 0);
}

VANDRELCAM_API void Vandrelcam_Close(HVandrelcam h) {
    VTRACE_EXPORT(kTrace_Close, static_cast<void*>(h));
    if (!h) return;
    CameraOf(h)->Close();
}

VANDRELCAM_API HRESULT Vandrelcam_Flush(HVandrelcam h) {
    VTRACE_EXPORT(kTrace_Flush, static_cast<void*>(h));
    if (!h) return E_INVALIDARG;
    return Camera(h).Flush();
}

VANDRELCAM_API HRESULT Vandrelcam_Snap(HVandrelcam h, unsigned nResolutionIndex) {
    VTRACE_EXPORT(kTrace_Snap, static_cast<void*>(h), nResolutionIndex);
    if (!h) return E_INVALIDARG;
    return Camera(h).Snap(nResolutionIndex, 1, nullptr, 0);
}

VANDRELCAM_API HRESULT Vandrelcam_SnapN(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VTRACE_EXPORT(kTrace_SnapN, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return E_INVALIDARG;
    return Camera(h).Snap(nResolutionIndex, nNumber, nullptr, 0);
}

VANDRELCAM_API HRESULT Vandrelcam_SnapR(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VTRACE_EXPORT(kTrace_SnapR, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return E_INVALIDARG;
    return Camera(h).Snap(nResolutionIndex, nNumber, nullptr, 1);
}

VANDRELCAM_API HRESULT Vandrelcam_Trigger(HVandrelcam h, unsigned nNumber) {
    const auto count = static_cast<unsigned short>(nNumber);
    VTRACE_EXPORT(kTrace_Trigger, static_cast<void*>(h), count);
    if (!h) return E_INVALIDARG;
    return Camera(h).Trigger(count);
}

VANDRELCAM_API HRESULT Vandrelcam_TriggerSync(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bits, int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    VTRACE_EXPORT(kTrace_TriggerSync, static_cast<void*>(h), nWaitMS, pImageData, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    return Camera(h).TriggerSync(nWaitMS, pImageData, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_get_RealTime(HVandrelcam h, int* val) {
    if (!h) return E_INVALIDARG;
    return Camera(h).get_RealTime(val);
}

VANDRELCAM_API HRESULT Vandrelcam_get_FrameRate(HVandrelcam h, unsigned* nFrame, unsigned* nTime,
                                                unsigned* nTotalFrame) {
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->get_FrameRate(nFrame, nTime, nTotalFrame);
}

}  // extern "C"
