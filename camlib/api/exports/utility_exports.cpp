// Exports that need no camera: pixel-format names, the conversion of a caller's
// raw buffer, the clarity factor, the white-balance conversions and the default
// auto-exposure limits, the white balance of a caller's image.
#include <cstdint>

#include "base/private_flags.h"
#include "control/awb_once.h"
#include "isp/balance/white_balance_arith.h"
#include "isp/demosaic/debayer_buffer.h"
#include "isp/measure/clarity_factor.h"
#include "pipeline/ae_limits.h"
#include "vandrelcam.h"

namespace {

// Names of the pixel-format indices, in index order.
constexpr const char* kPixelFormatNames[VANDRELCAM_PIXELFORMAT_COUNT] = {
    "RAW8",   "RAW10",   "RAW12",   "RAW14",   "RAW16",  "YUV411",    "VUYY",
    "YUV444", "RGB888",  "GMCY8",   "GMCY12",  "UYVY",   "RAW12PACK", "RAW11",
    "HDR8HL", "HDR10HL", "HDR11HL", "HDR12HL", "HDR14HL"};

// The flag is read anew on each call and not cached here, so every conversion or measurement
// follows the flags as they stand at that moment.
bool SimdAllowed() {
    return (vandrel::PrivateFlags() & vandrel::kFlagSimdAllowed) != 0;
}

}  // namespace

extern "C" {

VANDRELCAM_API const char* Vandrelcam_get_PixelFormatName(unsigned nPixelFormat) {
    // Only the low byte selects the name, so 0x105 gives index 5, "YUV411". Higher bits are
    // ignored, not treated as an error.
    const unsigned index = nPixelFormat & 0xFF;
    // The table has 19 names, so index 18 gives "HDR14HL" and 19 gives null, which the caller must
    // test for. The text is a string literal: it lives as long as the library is loaded and must
    // not be freed.
    return index < VANDRELCAM_PIXELFORMAT_COUNT ? kPixelFormatNames[index] : nullptr;
}

VANDRELCAM_API void Vandrelcam_deBayerV2(unsigned nFourCC, int nW, int nH, const void* pInput,
                                         void* pOutput, unsigned nBitDepth, unsigned nBitCount) {
    // A caller's null buffer is refused here rather than inside the conversion.
    if (!pInput || !pOutput) return;
    // Both bit values are cut to 8 bits on the way, so they must fit into a byte. Width and height
    // are passed on unchecked.
    vandrel::DeBayerBuffer(nFourCC, nW, nH, pInput, pOutput, static_cast<uint8_t>(nBitDepth),
                           static_cast<uint8_t>(nBitCount), SimdAllowed());
}

VANDRELCAM_API void Vandrelcam_deBayer(unsigned nFourCC, int nW, int nH, const void* pInput,
                                       void* pOutput, unsigned nBitDepth) {
    // The older form fixes the output at 24 bits per pixel and gets its null-buffer check from V2.
    Vandrelcam_deBayerV2(nFourCC, nW, nH, pInput, pOutput, nBitDepth, 24);
}

VANDRELCAM_API double Vandrelcam_calc_ClarityFactor(const void* pImageData, int bits,
                                                    unsigned nImgWidth, unsigned nImgHeight) {
    // Measures a centred window one fifth of the image wide and high. For 1920 x 1080 that is 384
    // x 216 at offset (1920 - 384) / 2 = 768 and (1080 - 216) / 2 = 432. The divisions round down,
    // so a side below 5 pixels gives a window side of 0.
    const unsigned windowWidth = nImgWidth / 5, windowHeight = nImgHeight / 5;
    return vandrel::CalcClarityFactor(
        pImageData, bits, nImgWidth, nImgHeight, (nImgWidth - windowWidth) / 2,
        (nImgHeight - windowHeight) / 2, windowWidth, windowHeight, SimdAllowed());
}

VANDRELCAM_API double Vandrelcam_calc_ClarityFactorV2(const void* pImageData, int bits,
                                                      unsigned nImgWidth, unsigned nImgHeight,
                                                      unsigned xOffset, unsigned yOffset,
                                                      unsigned xWidth, unsigned yHeight) {
    // The caller's window is passed on without being clamped to the image here.
    return vandrel::CalcClarityFactor(pImageData, bits, nImgWidth, nImgHeight, xOffset, yOffset,
                                      xWidth, yHeight, SimdAllowed());
}

VANDRELCAM_API void Vandrelcam_TempTint2Gain(int nTemp, int nTint, int aGain[3]) {
    // With a null aGain nothing is computed, and since the export returns nothing the caller gets
    // no sign of it.
    if (aGain) vandrel::TempTint2Gain(nTemp, nTint, aGain);
}

VANDRELCAM_API HRESULT Vandrelcam_Gain2TempTint(const int aGain[3], int* nTemp, int* nTint) {
    // All three pointers are required, even if the caller wants only one of the results. E_POINTER
    // thus means a missing pointer, while E_INVALIDARG means the conversion refused the gains.
    if (!aGain || !nTemp || !nTint) return E_POINTER;
    return vandrel::Gain2TempTint(aGain, nTemp, nTint) ? S_OK : E_INVALIDARG;
}

VANDRELCAM_API HRESULT DllGetDefAE(unsigned* pMaxTime, unsigned short* pMaxGain) {
    // Each limit is optional: a caller may pass null for the one it does not need, and the result
    // is S_OK even when both are null.
    if (pMaxTime) *pMaxTime = vandrel::kDefaultAeMaxTime;
    if (pMaxGain) *pMaxGain = vandrel::kDefaultAeMaxGain;
    return S_OK;
}

VANDRELCAM_API HRESULT DllAwbOnce(void* pImage, int nWidth, int nHeight, int left, int top,
                                  int right, int bottom, int bitsPerChannel) {
    // The region is given by its edges, not by a width and height. No argument is checked at this
    // level, and the HRESULT is that of AwbOnceImage.
    return vandrel::AwbOnceImage(pImage, nWidth, nHeight, left, top, right, bottom, bitsPerChannel);
}

}  // extern "C"
