// Exports of pulling and waiting for frames.
#include "api/exports/export_table.h"

using namespace vandrel;

namespace {

// Serves the exports that report just a width and a height. It pulls with a local V2 record and
// copies the two sizes out of it, so the camera needs no separate call for this older form.
HRESULT PullWithSize(ICam& camera, bool still, void* data, int bits, int rowPitch, unsigned* width,
                     unsigned* height) {
    // Always handed to the camera, so the pull gets a record even when the caller wants no sizes.
    OrvixcamFrameInfoV2 info{};
    const HRESULT hr = still ? camera.PullStillImage(data, bits, rowPitch, &info)
                             : camera.PullImage(data, bits, rowPitch, &info);
    // Any non-negative result counts as success, S_FALSE included. On failure the caller's width
    // and height keep their old values.
    if (hr >= 0) {
        // Either pointer may be null when an image buffer was given, so each is tested by itself.
        if (width) *width = info.width;
        if (height) *height = info.height;
    }
    return hr;
}

// Any non-zero still selects the still image. Vandrelcam_WaitImageV3 passes the caller's timeout
// and Vandrelcam_PullImageV3 passes 0, so both share this choice.
HRESULT WaitImageDispatch(ICam& camera, unsigned timeout, void* data, int still, int bits,
                          int rowPitch, OrvixcamFrameInfoV3* info) {
    return still ? camera.WaitStillImageV3(timeout, data, bits, rowPitch, info)
                 : camera.WaitImageV3(timeout, data, bits, rowPitch, info);
}

}  // namespace

extern "C" {

// The preview pull with a V2 record; Vandrelcam_PullImageV2 and DllPullImageWithRowPitchV2 both
// end here, so a change to its tests changes them as well.
VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                          int rowPitch,
                                                          OrvixcamFrameInfoV2* pInfo) {
    // Traced before the tests below, so rejected calls are traced too.
    VANDREL_TRACE(Vandrelcam_PullImageWithRowPitchV2, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    // One of the two outputs is enough: a null buffer with a record goes on to the camera, and so
    // does a buffer without a record.
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_PullImageWithRowPitchV2, HRESULT, h,
                         camera.PullImage(pImageData, bits, rowPitch, pInfo));
}

// A second name for the same pull; its calls are traced under the name of the export it forwards
// to.
VANDRELCAM_API HRESULT DllPullImageWithRowPitchV2(HVandrelcam h, void* pImageData, int bits,
                                                  int rowPitch, OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullImageWithRowPitchV2(h, pImageData, bits, rowPitch, pInfo);
}

// Has no pitch parameter and passes 0, leaving the choice of pitch to the camera.
VANDRELCAM_API HRESULT Vandrelcam_PullImageV2(HVandrelcam h, void* pImageData, int bits,
                                              OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullImageWithRowPitchV2(h, pImageData, bits, 0, pInfo);
}

// The preview pull for callers that want a width and a height instead of a record. It goes through
// PullWithSize, not through the V2 export.
VANDRELCAM_API HRESULT Vandrelcam_PullImageWithRowPitch(HVandrelcam h, void* pImageData, int bits,
                                                        int rowPitch, unsigned* pnWidth,
                                                        unsigned* pnHeight) {
    VANDREL_TRACE(Vandrelcam_PullImageWithRowPitch, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pnWidth), static_cast<void*>(pnHeight));
    if (!h) return kNullHandle;
    // Without a buffer both size pointers are required: a null buffer with just pnWidth gives
    // E_INVALIDARG. With a buffer, one or both may be null.
    if (!pImageData && (!pnWidth || !pnHeight)) return E_INVALIDARG;
    return VANDREL_REACH(
        Vandrelcam_PullImageWithRowPitch, HRESULT, h,
        PullWithSize(camera, false, pImageData, bits, rowPitch, pnWidth, pnHeight));
}

// Same as the row-pitch form with a pitch of 0, including its tests and its trace name.
VANDRELCAM_API HRESULT Vandrelcam_PullImage(HVandrelcam h, void* pImageData, int bits,
                                            unsigned* pnWidth, unsigned* pnHeight) {
    return Vandrelcam_PullImageWithRowPitch(h, pImageData, bits, 0, pnWidth, pnHeight);
}

// Follows the same steps as the preview V2 pull, but asks the camera for the still image. Keep the
// argument rules of the two alike.
VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitchV2(HVandrelcam h, void* pImageData,
                                                               int bits, int rowPitch,
                                                               OrvixcamFrameInfoV2* pInfo) {
    VANDREL_TRACE(Vandrelcam_PullStillImageWithRowPitchV2, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_PullStillImageWithRowPitchV2, HRESULT, h,
                         camera.PullStillImage(pImageData, bits, rowPitch, pInfo));
}

// Forwards with a pitch of 0, as Vandrelcam_PullImageV2 does for the preview.
VANDRELCAM_API HRESULT Vandrelcam_PullStillImageV2(HVandrelcam h, void* pImageData, int bits,
                                                   OrvixcamFrameInfoV2* pInfo) {
    return Vandrelcam_PullStillImageWithRowPitchV2(h, pImageData, bits, 0, pInfo);
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImageWithRowPitch(HVandrelcam h, void* pImageData,
                                                             int bits, int rowPitch,
                                                             unsigned* pnWidth,
                                                             unsigned* pnHeight) {
    VANDREL_TRACE(Vandrelcam_PullStillImageWithRowPitch, static_cast<void*>(h), pImageData, bits,
                  rowPitch, static_cast<void*>(pnWidth), static_cast<void*>(pnHeight));
    if (!h) return kNullHandle;
    // The same rule as in the preview form: no buffer means that both sizes must be asked for.
    if (!pImageData && (!pnWidth || !pnHeight)) return E_INVALIDARG;
    // The true argument makes PullWithSize call PullStillImage instead of PullImage.
    return VANDREL_REACH(Vandrelcam_PullStillImageWithRowPitch, HRESULT, h,
                         PullWithSize(camera, true, pImageData, bits, rowPitch, pnWidth, pnHeight));
}

VANDRELCAM_API HRESULT Vandrelcam_PullStillImage(HVandrelcam h, void* pImageData, int bits,
                                                 unsigned* pnWidth, unsigned* pnHeight) {
    return Vandrelcam_PullStillImageWithRowPitch(h, pImageData, bits, 0, pnWidth, pnHeight);
}

// Waits up to nWaitMS for a preview or still frame, as bStill selects, and fills a V3 record.
VANDRELCAM_API HRESULT Vandrelcam_WaitImageV3(HVandrelcam h, unsigned nWaitMS, void* pImageData,
                                              int bStill, int bits, int rowPitch,
                                              OrvixcamFrameInfoV3* pInfo) {
    VANDREL_TRACE(Vandrelcam_WaitImageV3, static_cast<void*>(h), nWaitMS, pImageData, bStill, bits,
                  rowPitch, static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    // Tested before the camera is reached, so a call with nowhere to put a result returns at once
    // instead of waiting.
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return VANDREL_REACH(
        Vandrelcam_WaitImageV3, HRESULT, h,
        WaitImageDispatch(camera, nWaitMS, pImageData, bStill, bits, rowPitch, pInfo));
}

// The V3 pull is the V3 wait with a timeout of 0, so both run through the same camera methods and
// differ here in the timeout and the trace name.
VANDRELCAM_API HRESULT Vandrelcam_PullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                              int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    VANDREL_TRACE(Vandrelcam_PullImageV3, static_cast<void*>(h), pImageData, bStill, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return VANDREL_REACH(Vandrelcam_PullImageV3, HRESULT, h,
                         WaitImageDispatch(camera, 0, pImageData, bStill, bits, rowPitch, pInfo));
}

// Forwards unchanged, so its calls appear in the trace as Vandrelcam_PullImageV3.
VANDRELCAM_API HRESULT DllPullImageV3(HVandrelcam h, void* pImageData, int bStill, int bits,
                                      int rowPitch, OrvixcamFrameInfoV3* pInfo) {
    return Vandrelcam_PullImageV3(h, pImageData, bStill, bits, rowPitch, pInfo);
}

// Fills the plain OrvixcamFrameInfo record. WaitImageDispatch takes a V3 record and cannot serve
// here, so the choice between still and preview is made in the call itself, with a timeout of 0 on
// both branches.
VANDRELCAM_API HRESULT DllPullImageExt(HVandrelcam h, void* pImageData, int bStill, int bits,
                                       int rowPitch, OrvixcamFrameInfo* pInfo) {
    VANDREL_TRACE(DllPullImageExt, static_cast<void*>(h), pImageData, bStill, bits, rowPitch,
                  static_cast<void*>(pInfo));
    if (!h) return kNullHandle;
    if (!pImageData && !pInfo) return E_INVALIDARG;
    return VANDREL_REACH(
        DllPullImageExt, HRESULT, h,
        bStill ? camera.PullStillImageWithTimeout(0, pImageData, bits, rowPitch, pInfo)
               : camera.PullImageWithTimeout(0, pImageData, bits, rowPitch, pInfo));
}

}  // extern "C"
