/*
 * Decides where a tone LUT is built and where it goes. If tone stays in software, the LUT is
 * computed at the pipeline's depth, without a curve, into the caller's table. Otherwise it is
 * computed at the camera's table depth with the selected curve folded in, and passed to the tone
 * callback during the same call.
 */
#include "isp/tone/tone_lut_update.h"

#include <cstddef>
#include <vector>

#include "isp/tone/builtin_curve.h"
#include "isp/tone/curve_tables.h"
#include "isp/tone/tone_curve.h"

namespace vandrel {
namespace {

// Depth 8: byte curves; the camera's writer reads 16-bit entries, so the byte
// LUT is widened before it is sent.
void SendCameraLut8(const ToneLutParams& p) {
    const int setting = CurveSetting(p.pipeFlags);
    // Declared at function level because curve may point to it until the LUT has been computed.
    uint8_t computed[256];
    const uint8_t* curve = nullptr;
    if (p.curveSupported) {
        // A user curve wins over the curve setting. If nothing is selected, curve stays null and
        // the LUT holds contrast, brightness and gamma alone.
        if (p.userCurve8) {
            curve = p.userCurve8;
        } else if (setting == 1) {
            curve = BuiltinCurve8();
        } else if (setting == 2) {
            CalcBuiltinCurve(computed);
            curve = computed;
        }
    }
    uint8_t lut8[256];
    CalcToneCurveLut(lut8, 8, p.contrast, p.brightness, p.gamma, curve);
    uint16_t lut16[256];
    for (int i = 0; i < 256; ++i) lut16[i] = lut8[i];
    if (p.hwTone) p.hwTone(lut16, 8, p.hwToneContext);
}

// Depth d of 9..16 bits, computed into `lut` (2^d entries).
void SendCameraLutWide(const ToneLutParams& p, uint16_t* lut) {
    const uint8_t d = p.hwLutDepth;
    const int setting = CurveSetting(p.pipeFlags);
    const uint16_t* full =
        p.userCurve16 ? p.userCurve16 : (setting == 1 ? BuiltinCurve16() : nullptr);
    std::vector<uint16_t> fitted;  // the curve reduced to, or computed at, d bits
    const uint16_t* curve = full;
    // A full curve has 65536 entries, so at 16 bits it is used directly without a copy. Below that
    // it must be reduced, because CalcToneCurveLut expects as many curve entries as LUT entries.
    if (full && d < 16) {
        fitted.resize(size_t{1} << d);
        ScaleLutToDepth(fitted.data(), full, d);
        curve = fitted.data();
    } else if (!full && setting == 2) {
        fitted.resize(size_t{1} << d);
        CalcBuiltinCurve(fitted.data(), d);
        curve = fitted.data();
    }
    CalcToneCurveLut(lut, d, p.contrast, p.brightness, p.gamma, curve);
    if (p.hwTone) p.hwTone(lut, d, p.hwToneContext);
}

// Must pass before the depth is used as a shift count or to size a buffer.
bool CameraDepthValid(const ToneLutParams& p) {
    return p.hwLutDepth >= 8 && p.hwLutDepth <= 16;
}

}  // namespace

bool UpdateToneLutUshort(const ToneLutParams& p, uint16_t* toneLut) {
    if (!ToneRunsInCamera(p)) {
        return CalcToneCurveLut(toneLut, p.bitDepth, p.contrast, p.brightness, p.gamma, nullptr);
    }
    if (!CameraDepthValid(p)) return false;
    if (p.hwLutDepth == 8) {
        SendCameraLut8(p);
    } else {
        SendCameraLutWide(p, toneLut);
    }
    return true;
}

bool UpdateToneLutByte(const ToneLutParams& p, uint8_t* toneLut) {
    if (!ToneRunsInCamera(p)) {
        return CalcToneCurveLut(toneLut, p.bitDepth, p.contrast, p.brightness, p.gamma, nullptr);
    }
    if (!CameraDepthValid(p)) return false;
    if (p.hwLutDepth == 8) {
        SendCameraLut8(p);
    } else {
        // The caller's byte table cannot hold 16-bit entries, so a temporary one is used; it is
        // released once the callback has returned.
        std::vector<uint16_t> lut(size_t{1} << p.hwLutDepth);
        SendCameraLutWide(p, lut.data());
    }
    return true;
}

}  // namespace vandrel
