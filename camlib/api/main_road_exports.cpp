// Exports of the main road: starting the stream in push or pull mode,
// stopping and pausing it, still capture and the software trigger.
#include "api/camera_interfaces.h"
#include "api/export_traces.h"
#include "vandrelcam.h"

using namespace vandrel;

namespace {

// Pull mode needs an event callback; a host that gives none gets this one.
void NullEventCallback(unsigned, void*) {}

// Does not check the handle, so each export must refuse a null one before calling. `callbacks` is
// a local of that export and ends when it returns; whatever the stream needs later has to be
// copied out of it during start.
HRESULT Start(HVandrelcam h, const StreamCallbacks& callbacks) {
    return CameraOf(h)->start(callbacks);
}

}  // namespace

extern "C" {

// Push mode with the first callback type, kept in `header`; the V2 type has its own field, `v2`.
// An export fills just one of the two, and that choice tells the camera object which form the host
// expects.
VANDRELCAM_API HRESULT Vandrelcam_StartPushMode(HVandrelcam h, PVANDRELCAM_DATA_CALLBACK funData,
                                                void* ctxData) {
    // The trace stands before the argument check, here and in the other traced exports, so that
    // refused calls reach it too.
    VTRACE_EXPORT(kTrace_StartPushMode, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData);
    // Push mode has no use without a data callback, so a null one is refused; a null context is
    // allowed and passed on.
    if (!h || !funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.header = funData;
    callbacks.dataContext = ctxData;
    return Start(h, callbacks);
}

// Differs from Vandrelcam_StartPushMode only in the callback type and the field that takes it; the
// event fields are left as StreamCallbacks sets them.
VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV2(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData) {
    VTRACE_EXPORT(kTrace_StartPushModeV2, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData);
    if (!h || !funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    return Start(h, callbacks);
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV3(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData,
                                                  PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                  void* ctxEvent) {
    VTRACE_EXPORT(kTrace_StartPushModeV3, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData, reinterpret_cast<void*>(funEvent), ctxEvent);
    if (!h || !funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    callbacks.event = funEvent;
    callbacks.eventContext = ctxEvent;
    return Start(h, callbacks);
}

// Leaves both data callback fields unset, which is what sets pull mode apart from push mode at the
// common start.
VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithCallback(HVandrelcam h,
                                                            PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                            void* ctxEvent) {
    VTRACE_EXPORT(kTrace_StartPullModeWithCallback, static_cast<void*>(h),
                  reinterpret_cast<void*>(funEvent), ctxEvent);
    if (!h) return E_INVALIDARG;
    StreamCallbacks callbacks;
    // A null callback is replaced, not refused, so the event field is filled in every pull-mode
    // start. The host's context is still passed along, and NullEventCallback ignores it.
    callbacks.event = funEvent ? funEvent : &NullEventCallback;
    callbacks.eventContext = ctxEvent;
    return Start(h, callbacks);
}

// A second exported name for the same call; the check and the trace happen in the function it
// forwards to.
VANDRELCAM_API HRESULT DllStartPullModeWithCallback(HVandrelcam h,
                                                    PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                    void* ctxEvent) {
    return Vandrelcam_StartPullModeWithCallback(h, funEvent, ctxEvent);
}

// Reports S_OK for any handle that is not null, because the result of stop(), if it has one, is
// not looked at.
VANDRELCAM_API HRESULT Vandrelcam_Stop(HVandrelcam h) {
    VTRACE_EXPORT(kTrace_Stop, static_cast<void*>(h));
    if (!h) return E_INVALIDARG;
    CameraOf(h)->stop();
    return S_OK;
}

VANDRELCAM_API HRESULT Vandrelcam_Pause(HVandrelcam h, int bPause) {
    VTRACE_EXPORT(kTrace_Pause, static_cast<void*>(h), bPause);
    if (!h) return E_INVALIDARG;
    // Any value other than 0 becomes 1, so the camera object sees just 0 or 1; the trace above
    // keeps the host's own number.
    return CameraOf(h)->Pause(bPause ? 1 : 0);
}

VANDRELCAM_API HRESULT Vandrelcam_Snap(HVandrelcam h, unsigned nResolutionIndex) {
    VTRACE_EXPORT(kTrace_Snap, static_cast<void*>(h), nResolutionIndex);
    if (!h) return E_INVALIDARG;
    // The three still exports share one Snap method: this one fixes the number at 1, and its last
    // argument 0 is what tells it and SnapN from SnapR.
    return CameraOf(h)->Snap(nResolutionIndex, 1, nullptr, 0);
}

VANDRELCAM_API HRESULT Vandrelcam_SnapN(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VTRACE_EXPORT(kTrace_SnapN, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return E_INVALIDARG;
    // The number goes through unchecked, 0 included; Snap's result is the host's answer.
    return CameraOf(h)->Snap(nResolutionIndex, nNumber, nullptr, 0);
}

VANDRELCAM_API HRESULT Vandrelcam_SnapR(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VTRACE_EXPORT(kTrace_SnapR, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return E_INVALIDARG;
    // Same as SnapN but for the last argument, 1 instead of 0.
    return CameraOf(h)->Snap(nResolutionIndex, nNumber, nullptr, 1);
}

VANDRELCAM_API HRESULT Vandrelcam_Trigger(HVandrelcam h, unsigned nNumber) {
    // Narrowed before the trace, so that the trace shows the number the camera object really gets.
    // Only the low 16 bits stay: 65535 is kept, 65537 becomes 1.
    const auto count = static_cast<uint16_t>(nNumber);
    VTRACE_EXPORT(kTrace_Trigger, static_cast<void*>(h), count);
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->Trigger(count);
}

VANDRELCAM_API HRESULT Vandrelcam_TriggerSync(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bits, int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    VTRACE_EXPORT(kTrace_TriggerSync, static_cast<void*>(h), nWaitMS, pImageData, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    // Only the handle is checked here; buffer, bits, row pitch and info pointer go on unchanged.
    return CameraOf(h)->TriggerSync(nWaitMS, pImageData, bits, rowPitch, pInfo);
}

}  // extern "C"
