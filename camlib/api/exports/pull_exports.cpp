// Exports of pulling and waiting for frames, and of the one-shot balances.
#include "api/camera/camera_interfaces.h"
#include "api/exports/export_traces.h"
#include "vandrelcam.h"

using namespace vandrel;

namespace {

HRESULT PullWithSize(ICam* camera, bool still, void* data, int bits, int rowPitch, unsigned* width,
                     unsigned* height) {
    OrvixcamFrameInfoV2 info{};
    const HRESULT hr = still ? camera->PullStillImage(data, bits, rowPitch, &info)
                             : camera->PullImage(data, bits, rowPitch, &info);
    if (hr >= 0) {
        if (width) *width = info.width;
        if (height) *height = info.height;
    }
    return hr;
}

HRESULT WaitImageDispatch(ICam* camera, unsigned timeout, void* data, int still, int bits,
                          int rowPitch, OrvixcamFrameInfoV3* info) {
    return still ? camera->WaitStillImageV3(timeout, data, bits, rowPitch, info)
                 : camera->WaitImageV3(timeout, data, bits, rowPitch, info);
}

}  // namespace

extern "C" {

VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                          int rowPitch,
                                                          OrvixcamFrameInfoV2* pInfo) {
    VTRACE_EXPORT(kTrace_PullImageWithRowPitchV2, static_cast<void*>(h), pImageData, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return CameraOf(h)->PullImage(pImageData, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT DllPullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                  int rowPitch, OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullImageWithRowPitchV2(h, pImageData, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullImageV2(HVandrelcam h, void* pImageData, int bits,
                                              OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullImageWithRowPitchV2(h, pImageData, bits, 0, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitch(HVandrelcam h, void* pImageData, int bits,
                                                        int rowPitch, unsigned* pnWidth,
                                                        unsigned* pnHeight) {
    VTRACE_EXPORT(kTrace_PullImageWithRowPitch, static_cast<void*>(h), pImageData, bits, rowPitch,
                  static_cast<void*>(pnWidth), static_cast<void*>(pnHeight));
    if (!h) return E_INVALIDARG;
    if (!pImageData && (!pnWidth || !pnHeight)) return E_INVALIDARG;
    return PullWithSize(CameraOf(h), false, pImageData, bits, rowPitch, pnWidth, pnHeight);
}

VANDRELCAM_API HRESULT Vandrelcam_PullImage(HVandrelcam h, void* pImageData, int bits,
                                            unsigned* pnWidth, unsigned* pnHeight) {
    return Vandrelcam_PullImageWithRowPitch(h, pImageData, bits, 0, pnWidth, pnHeight);
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitchV2(HVandrelcam h, void* pImageData,
                                                               int bits, int rowPitch,
                                                               OrvixcamFrameInfoV2* pInfo) {
    VTRACE_EXPORT(kTrace_PullStillImageWithRowPitchV2, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return CameraOf(h)->PullStillImage(pImageData, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImageV2(HVandrelcam h, void* pImageData, int bits,
                                                   OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullStillImageWithRowPitchV2(h, pImageData, bits, 0, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitch(HVandrelcam h, void* pImageData,
                                                             int bits, int rowPitch,
                                                             unsigned* pnWidth,
                                                             unsigned* pnHeight) {
    VTRACE_EXPORT(kTrace_PullStillImageWithRowPitch, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pnWidth), static_cast<void*>(pnHeight));
    if (!h) return E_INVALIDARG;
    if (!pImageData && (!pnWidth || !pnHeight)) return E_INVALIDARG;
    return PullWithSize(CameraOf(h), true, pImageData, bits, rowPitch, pnWidth, pnHeight);
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImage(HVandrelcam h, void* pImageData, int bits,
                                                 unsigned* pnWidth, unsigned* pnHeight) {
    return Vandrelcam_PullStillImageWithRowPitch(h, pImageData, bits, 0, pnWidth, pnHeight);
}

VANDRELCAM_API HRESULT Vandrelcam_WaitImageV3(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bStill, int bits, int rowPitch,
                                              OrvixcamFrameInfoV3* pInfo) {
    VTRACE_EXPORT(kTrace_WaitImageV3, static_cast<void*>(h), nWaitMS, pImageData, bStill, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return WaitImageDispatch(CameraOf(h), nWaitMS, pImageData, bStill, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                              int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    VTRACE_EXPORT(kTrace_PullImageV3, static_cast<void*>(h), pImageData, bStill, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return WaitImageDispatch(CameraOf(h), 0, pImageData, bStill, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT DllPullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                      int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    return Vandrelcam_PullImageV3(h, pImageData, bStill, bits, rowPitch, pInfo);
}

VANDRELCAM_API HRESULT DllPullImageExt(HVandrelcam h, void* pImageData, int bStill, int bits,
                                       int rowPitch, OrvixcamFrameInfo* pInfo) {
    VTRACE_EXPORT(kTrace_DllPullImageExt, static_cast<void*>(h), pImageData, bStill, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return E_INVALIDARG;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    ICam* camera = CameraOf(h);
    return bStill ? camera->PullStillImageWithTimeout(0, pImageData, bits, rowPitch, pInfo)
                  : camera->PullImageWithTimeout(0, pImageData, bits, rowPitch, pInfo);
}

// ---- One-shot balances ----

VANDRELCAM_API HRESULT Vandrelcam_AwbOnce(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                          void* ctxTT) {
    VTRACE_EXPORT(kTrace_AwbOnce, static_cast<void*>(h), reinterpret_cast<void*>(funTT), ctxTT);
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->AwbOnce(funTT, ctxTT);
}

VANDRELCAM_API HRESULT Vandrelcam_AwbOnePush(HVandrelcam h, PVANDRELCAM_TEMPTINT_CALLBACK funTT,
                                             void* ctxTT) {
    return Vandrelcam_AwbOnce(h, funTT, ctxTT);
}

VANDRELCAM_API HRESULT Vandrelcam_AwbInit(HVandrelcam h, PVANDRELCAM_WBGAIN_CALLBACK funWB,
                                          void* ctxWB) {
    VTRACE_EXPORT(kTrace_AwbInit, static_cast<void*>(h), reinterpret_cast<void*>(funWB), ctxWB);
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->AwbInit(funWB, ctxWB);
}

VANDRELCAM_API HRESULT Vandrelcam_AbbOnce(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                          void* ctxBB) {
    VTRACE_EXPORT(kTrace_AbbOnce, static_cast<void*>(h), reinterpret_cast<void*>(funBB), ctxBB);
    if (!h) return E_INVALIDARG;
    return CameraOf(h)->AbbOnce(funBB, ctxBB);
}

VANDRELCAM_API HRESULT Vandrelcam_AbbOnePush(HVandrelcam h, PVANDRELCAM_BLACKBALANCE_CALLBACK funBB,
                                             void* ctxBB) {
    return Vandrelcam_AbbOnce(h, funBB, ctxBB);
}

}  // extern "C"
