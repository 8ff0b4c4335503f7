// Exports of the preview resolution and the region of interest.
#include "api/exports/export_table.h"

using namespace vandrel;

extern "C" {

// Selects the resolution by width and height, while Vandrelcam_put_eSize selects it by index. The
// pair is not checked here, so a size the camera does not offer is answered by the camera.
VANDRELCAM_API HRESULT Vandrelcam_put_Size(HVandrelcam h, unsigned nWidth, unsigned nHeight) {
    VANDREL_TRACE(Vandrelcam_put_Size, static_cast<void*>(h), nWidth, nHeight);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Size, HRESULT, h, camera.put_Size(nWidth, nHeight));
}

// The index is not range-checked before it is passed on.
VANDRELCAM_API HRESULT Vandrelcam_put_eSize(HVandrelcam h, unsigned nResolutionIndex) {
    VANDREL_TRACE(Vandrelcam_put_eSize, static_cast<void*>(h), nResolutionIndex);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_eSize, HRESULT, h, camera.put_eSize(nResolutionIndex));
}

VANDRELCAM_API HRESULT Vandrelcam_get_eSize(HVandrelcam h, unsigned* pnResolutionIndex) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_eSize, HRESULT, h, camera.get_eSize(pnResolutionIndex));
}

// Offsets come first and sizes second, in the trace as well as in the camera call. All four are
// unsigned, so a negative offset from the caller would arrive as a very large number.
VANDRELCAM_API HRESULT Vandrelcam_put_Roi(HVandrelcam h, unsigned xOffset, unsigned yOffset,
                                          unsigned xWidth, unsigned yHeight) {
    VANDREL_TRACE(Vandrelcam_put_Roi, static_cast<void*>(h), xOffset, yOffset, xWidth, yHeight);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_Roi, HRESULT, h,
                         camera.put_Roi(xOffset, yOffset, xWidth, yHeight));
}

// Returns the values in the order in which Vandrelcam_put_Roi takes them. The pointers are not
// tested here.
VANDRELCAM_API HRESULT Vandrelcam_get_Roi(HVandrelcam h, unsigned* pxOffset, unsigned* pyOffset,
                                          unsigned* pxWidth, unsigned* pyHeight) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_Roi, HRESULT, h,
                         camera.get_Roi(pxOffset, pyOffset, pxWidth, pyHeight));
}

// The arrays arrive as bare pointers, so num is the sole statement of their length and applies to
// all four. Unlike Vandrelcam_put_Roi, this export has no trace line.
VANDRELCAM_API HRESULT Vandrelcam_put_RoiN(HVandrelcam h, const unsigned xOffset[],
                                           const unsigned yOffset[], const unsigned xWidth[],
                                           const unsigned yHeight[], unsigned num) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_RoiN, HRESULT, h,
                         camera.put_RoiN(xOffset, yOffset, xWidth, yHeight, num));
}

// The mode and the offsets travel in one call, so the camera receives them together.
VANDRELCAM_API HRESULT Vandrelcam_put_RoiMode(HVandrelcam h, int bRoiMode, unsigned xOffset,
                                              unsigned yOffset) {
    VANDREL_TRACE(Vandrelcam_put_RoiMode, static_cast<void*>(h), bRoiMode, xOffset, yOffset);
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_put_RoiMode, HRESULT, h,
                         camera.put_RoiMode(bRoiMode, xOffset, yOffset));
}

// Reads back the three values that Vandrelcam_put_RoiMode sets, in the same order.
VANDRELCAM_API HRESULT Vandrelcam_get_RoiMode(HVandrelcam h, int* pbRoiMode, unsigned* pxOffset,
                                              unsigned* pyOffset) {
    if (!h) return kNullHandle;
    return VANDREL_REACH(Vandrelcam_get_RoiMode, HRESULT, h,
                         camera.get_RoiMode(pbRoiMode, pxOffset, pyOffset));
}

}  // extern "C"
