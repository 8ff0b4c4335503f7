// The Windows library's own exports: pull mode with events as window
// messages, push mode with the 40-byte frame information, the one-push
// temperature/tint balance under its older name and the process-mode stubs.
// Every build compiles them; only the Windows library exports them.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_StartPullModeWithWndMsg(HVandrelcam h, void* hWnd,
                                                          unsigned nMsg) {
    VANDREL_TRACE(Vandrelcam_StartPullModeWithWndMsg, static_cast<void*>(h), hWnd, nMsg);
    // A null handle gives E_INVALIDARG here, not kNullHandle as in the callback form of pull mode.
    // Message 0 is refused too; it is WM_NULL, which a window ignores.
    if (!h || !hWnd || nMsg == 0) return E_INVALIDARG;
    StreamCallbacks callbacks;
    // Window and message take the place of the event callback. The event member is left alone, so
    // no NullEventCallback is filled in.
    callbacks.window = hWnd;
    callbacks.message = nMsg;
    return VANDREL_REACH(Vandrelcam_StartPullModeWithWndMsg, HRESULT, h, camera.start(callbacks));
}

VANDRELCAM_API HRESULT Vandrelcam_StartPushModeV4(HVandrelcam h,
                                                  PVANDRELCAM_DATA_CALLBACK_V3 funData,
                                                  void* ctxData,
                                                  PVANDRELCAM_EVENT_CALLBACK funEvent,
                                                  void* ctxEvent) {
    VANDREL_TRACE(Vandrelcam_StartPushModeV4, static_cast<void*>(h),
                  reinterpret_cast<void*>(funData), ctxData, reinterpret_cast<void*>(funEvent),
                  ctxEvent);
    // The null handle shares E_INVALIDARG with the missing callback, while
    // Vandrelcam_StartPushModeV3 returns kNullHandle for it.
    if (!h || !funData) return E_INVALIDARG;
    StreamCallbacks callbacks;
    // The v3 member carries the other callback type; the remaining fields are filled just as in
    // Vandrelcam_StartPushModeV3, and a null funEvent is likewise passed on.
    callbacks.v3 = funData;
    callbacks.dataContext = ctxData;
    callbacks.event = funEvent;
    callbacks.eventContext = ctxEvent;
    return VANDREL_REACH(Vandrelcam_StartPushModeV4, HRESULT, h, camera.start(callbacks));
}

VANDRELCAM_API HRESULT Vandrelcam_put_TempTintInit(HVandrelcam h,
                                                   PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                                   void* ctxTT) {
    VANDREL_TRACE(Vandrelcam_put_TempTintInit, static_cast<void*>(h),
                  reinterpret_cast<void*>(funTT), ctxTT);
    if (!h) return kNullHandle;
    // Forwards to camera.AwbOnce; funTT is not tested here.
    return VANDREL_REACH(Vandrelcam_put_TempTintInit, HRESULT, h, camera.AwbOnce(funTT, ctxTT));
}

// The mode is discarded and the camera is not reached. Any value succeeds on a non-null handle,
// and the getter still reads 0 afterwards.
VANDRELCAM_API HRESULT Vandrelcam_put_ProcessMode(HVandrelcam h, unsigned nProcessMode) {
    (void)nProcessMode;
    if (!h) return kNullHandle;
    return S_OK;
}

VANDRELCAM_API HRESULT Vandrelcam_get_ProcessMode(HVandrelcam h, unsigned* pnProcessMode) {
    if (!h) return kNullHandle;
    // The mode read back is always 0. A null pointer is accepted and still gives S_OK.
    if (pnProcessMode) *pnProcessMode = 0;
    return S_OK;
}

}  // extern "C"
