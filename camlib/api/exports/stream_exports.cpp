// Exports of streaming: start in its four forms, stop, pause, flush, close,
// stills, trigger and the frame statistics. Each is the trace line, the
// null-handle rule, the export's own checks, then one call into the camera.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Pull mode needs an event callback present; this one does nothing.
void NullEventCallback(unsigned, void*) {}

// Shared body of the two exported pull-mode starts. Both therefore trace and reach the camera
// under the name Vandrelcam_StartPullModeWithCallback, so a log line does not tell which of the
// two the host called.
HRESULT StartPullMode(HVandrelcam h, PVANDRELCAM_EVENT_CALLBACK funEvent, void* ctxEvent) {
    VANDREL_TRACE(Vandrelcam_StartPullModeWithCallback, static_cast<void*>(h),
                  reinterpret_cast<void*>(funEvent), ctxEvent);
    // The test stands after the trace line, so a call with a null handle still passes through the
    // trace before it is refused.
    if (!h) return kNullHandle;
    StreamCallbacks callbacks;
    // A null funEvent is replaced here, whereas the push starts refuse a null funData. The host
    // may thus start pull mode without listening for events; ctxEvent is still stored, and
    // NullEventCallback ignores it.
    callbacks.event = funEvent ? funEvent : &NullEventCallback;
    callbacks.eventContext = ctxEvent;
    return VANDREL_REACH(Vandrelcam_StartPullModeWithCallback, HRESULT, h, camera.start(callbacks));
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_StartPushMode(HVandrelcam h, PVANDRELCAM_DATA_CALLBACK funData,
                                                void* ctxData) {
    VANDREL_TRACE(Vandrelcam_StartPushMode, static_cast<void*>(h), reinterpret_cast<void*>(funData),
                  ctxData);
    if (!h) return kNullHandle;
    // The handle is tested first, so a call with both a null handle and a null funData returns
    // kNullHandle, not E_INVALIDARG.
    if (!funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    // The callbacks object is the sole argument of camera.start, so the member filled in here is
    // what sets this form apart: header for this one, v2 for the next two, event without a data
    // callback for pull mode.
    callbacks.header = funData;
    callbacks.dataContext = ctxData;
    return VANDREL_REACH(Vandrelcam_StartPushMode, HRESULT, h, camera.start(callbacks));
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV2(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData) {
    VANDREL_TRACE(Vandrelcam_StartPushModeV2, static_cast<void*>(h),
                  reinterpret_cast<void*>(funData), ctxData);
    if (!h) return kNullHandle;
    if (!funData) return E_INVALIDARG;
    // This form takes no event callback, so event and eventContext keep the values StreamCallbacks
    // gives them on construction.
    StreamCallbacks callbacks;
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    return VANDREL_REACH(Vandrelcam_StartPushModeV2, HRESULT, h, camera.start(callbacks));
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV3(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V2 funData,
                                                  void* ctxData,
                                                  PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                  void* ctxEvent) {
    VANDREL_TRACE(Vandrelcam_StartPushModeV3, static_cast<void*>(h),
                  reinterpret_cast<void*>(funData), ctxData, reinterpret_cast<void*>(funEvent),
                  ctxEvent);
    if (!h) return kNullHandle;
    if (!funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    // Same data member as in Vandrelcam_StartPushModeV2; the two forms differ only in the event
    // pair set below.
    callbacks.v2 = funData;
    callbacks.dataContext = ctxData;
    // A null funEvent goes through as it is. Only the pull-mode helper puts NullEventCallback in
    // its place, so push mode may start with no event callback at all.
    callbacks.event = funEvent;
    callbacks.eventContext = ctxEvent;
    return VANDREL_REACH(Vandrelcam_StartPushModeV3, HRESULT, h, camera.start(callbacks));
}

VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithCallback(HVandrelcam h,
                                                            PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                            void* ctxEvent) {
    return StartPullMode(h, funEvent, ctxEvent);
}

VANDRELCAM_API HRESULT DllStartPullModeWithCallback(HVandrelcam h,
                                                    PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                    void* ctxEvent) {
    // Second exported name for the same start. A change to the checks belongs in StartPullMode, so
    // that the two names keep behaving alike.
    return StartPullMode(h, funEvent, ctxEvent);
}

// 0, or 0x8001010E from a callback of the camera's own stream (it would
// join the thread it runs on).
VANDRELCAM_API HRESULT Vandrelcam_Stop(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_Stop, static_cast<void*>(h));
    if (!h) return kNullHandle;
    const HRESULT hr = VANDREL_REACH(Vandrelcam_Stop, HRESULT, h, camera.stop());
    // Only the wrong-thread result reaches the host, since it means the stop must be repeated from
    // another thread. Any other result of camera.stop, a failure code included, is reported as
    // S_OK.
    return hr == RPC_E_WRONG_THREAD ? hr : S_OK;
}

VANDRELCAM_API HRESULT Vandrelcam_Pause(HVandrelcam h, int bPause) {
    VANDREL_TRACE(Vandrelcam_Pause, static_cast<void*>(h), bPause);
    if (!h) return kNullHandle;
    // Any nonzero value counts as a pause: 5 and -1 both reach the camera as 1, and only 0
    // resumes.
    return VANDREL_REACH(Vandrelcam_Pause, HRESULT, h, camera.Pause(bPause ? 1 : 0));
}

VANDRELCAM_API void Vandrelcam_Close(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_Close, static_cast<void*>(h));
    // The export returns nothing, so closing a null handle is simply a no-op that the host is not
    // told about.
    if (!h) return;
    VANDREL_REACH(Vandrelcam_Close, void, h, camera.Close());
}

VANDRELCAM_API HRESULT Vandrelcam_Flush(HVandrelcam h) {
    VANDREL_TRACE(Vandrelcam_Flush, static_cast<void*>(h));
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_Flush, HRESULT, h, camera.Flush());
}

VANDRELCAM_API HRESULT Vandrelcam_Snap(HVandrelcam h, unsigned nResolutionIndex) {
    VANDREL_TRACE(Vandrelcam_Snap, static_cast<void*>(h), nResolutionIndex);
    if (!h) return kNullHandle;
    // A single still is a Snap with a count of 1. The closing 0 is the argument that SnapR sets to
    // 1; SnapN passes the same 0 with the host's own count.
    return VANDREL_REACH(Vandrelcam_Snap, HRESULT, h, camera.Snap(nResolutionIndex, 1, nullptr, 0));
}

VANDRELCAM_API HRESULT Vandrelcam_SnapN(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VANDREL_TRACE(Vandrelcam_SnapN, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_SnapN, HRESULT, h,
                         camera.Snap(nResolutionIndex, nNumber, nullptr, 0));
}

VANDRELCAM_API HRESULT Vandrelcam_SnapR(HVandrelcam h, unsigned nResolutionIndex,
                                        unsigned nNumber) {
    VANDREL_TRACE(Vandrelcam_SnapR, static_cast<void*>(h), nResolutionIndex, nNumber);
    if (!h) return kNullHandle;
    // Differs from SnapN only in the last argument, 1 instead of 0. The count and the resolution
    // index are passed on without a range check here.
    return VANDREL_REACH(Vandrelcam_SnapR, HRESULT, h,
                         camera.Snap(nResolutionIndex, nNumber, nullptr, 1));
}

VANDRELCAM_API HRESULT Vandrelcam_Trigger(HVandrelcam h, unsigned nNumber) {
    // Only the low 16 bits of the count are kept: 0xFFFFFFFF becomes 0xFFFF, and 65537 becomes 1.
    // The cut is made before the trace line, so the log shows the count the camera receives, not
    // the one the host passed.
    const auto count = static_cast<unsigned short>(nNumber);
    VANDREL_TRACE(Vandrelcam_Trigger, static_cast<void*>(h), count);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_Trigger, HRESULT, h, camera.Trigger(count));
}

VANDRELCAM_API HRESULT Vandrelcam_TriggerSync(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bits, int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    VANDREL_TRACE(Vandrelcam_TriggerSync, static_cast<void*>(h), nWaitMS, pImageData, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    // Buffer, bit depth, row pitch and pInfo are passed on untested; the handle is the one
    // argument this export checks.
    return VANDREL_REACH(Vandrelcam_TriggerSync, HRESULT, h,
                         camera.TriggerSync(nWaitMS, pImageData, bits, rowPitch, pInfo));
}

// Unlike the other camera calls here, this read has no trace line. Hosts tend to poll statistics,
// and the getters of the tone exports are left untraced in the same way.
VANDRELCAM_API HRESULT Vandrelcam_get_FrameRate(HVandrelcam h, unsigned* nFrame, unsigned* nTime,
                                                unsigned* nTotalFrame) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_FrameRate, HRESULT, h,
                         camera.get_FrameRate(nFrame, nTime, nTotalFrame));
}

}  // extern "C"
