/*
 * Maps parameter ids to pairs of read and write functions over the camera library's C calls.
 * FindCamlibParameter walks one constant table up to its closing row, and the caller then runs the
 * row's get or put on an open camera handle. Small templates and captureless lambdas fit calls
 * with other signatures to the table's plain function pointers. Values that the library handles as
 * a group are read first, altered in one place and written back whole.
 */
#include "net/camlib_parameters.h"

namespace vandrelnam {
namespace {

// T is deduced from the getter, so the library writes into a variable of its own type, which is
// then converted to int. On a negative result value stays untouched.
template <typename T>
HRESULT ReadAs(HRESULT (*get)(HVandrelcam, T*), HVandrelcam h, int* value) {
    T v{};
    const HRESULT result = get(h, &v);
    if (result >= 0) *value = static_cast<int>(v);
    return result;
}

// One white-balance gain of the three, the others kept.
template <int kIndex>
HRESULT GetGain(HVandrelcam h, int* value) {
    int gains[3] = {};
    const HRESULT result = Vandrelcam_get_WhiteBalanceGain(h, gains);
    if (result >= 0) *value = gains[kIndex];
    return result;
}
template <int kIndex>
HRESULT PutGain(HVandrelcam h, int value) {
    // The library sets the three gains together, so the current ones are read first: PutGain<1>
    // with 12 turns {5, -3, 8} into {5, 12, 8}. If the read fails, nothing is written.
    int gains[3] = {};
    const HRESULT result = Vandrelcam_get_WhiteBalanceGain(h, gains);
    if (result < 0) return result;
    gains[kIndex] = value;
    return Vandrelcam_put_WhiteBalanceGain(h, gains);
}

// The white-balance rectangle as left, top, width and height.
template <int kIndex>
HRESULT GetRect(HVandrelcam h, int* value) {
    OrvixcamRect r{};
    const HRESULT result = Vandrelcam_get_AWBAuxRect(h, &r);
    if (result < 0) return result;
    const int fields[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    *value = fields[kIndex];
    return result;
}
template <int kIndex>
HRESULT PutRect(HVandrelcam h, int value) {
    OrvixcamRect r{};
    HRESULT result = Vandrelcam_get_AWBAuxRect(h, &r);
    if (result < 0) return result;
    int fields[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    fields[kIndex] = value;
    // Width and height are turned back into edges. Edges 100, 50, 300, 200 give the fields {100,
    // 50, 200, 150}; setting left to 120 then yields edges 120, 50, 320, 200, so the rectangle
    // moves and keeps its size.
    const OrvixcamRect next{fields[0], fields[1], fields[0] + fields[2], fields[1] + fields[3]};
    return Vandrelcam_put_AWBAuxRect(h, &next);
}

// The option number is a template argument because a table entry's function receives just the
// handle and the value.
template <unsigned kOption>
HRESULT GetOption(HVandrelcam h, int* value) {
    return Vandrelcam_get_Option(h, kOption, value);
}
template <unsigned kOption>
HRESULT PutOption(HVandrelcam h, int value) {
    return Vandrelcam_put_Option(h, kOption, value);
}

// min, max and def go into the device record; the put functions pass a value on without comparing
// it with them. Ids 36 and 129 share the VFlip calls, 37 and 130 the HFlip calls. The row with id
// -1 must stay last, because walks over the table stop at the first negative id.
const CamlibParameter kParameters[] = {
    {1, 1, VANDRELCAM_AE_MAXTIME_LIMIT, 10000,
     [](HVandrelcam h, int* v) { return ReadAs(Vandrelcam_get_ExpoTime, h, v); },
     [](HVandrelcam h, int v) { return Vandrelcam_put_ExpoTime(h, static_cast<unsigned>(v)); }},
    {2, 100, VANDRELCAM_AE_MAXGAIN_DEF, 100,
     [](HVandrelcam h, int* v) { return ReadAs(Vandrelcam_get_ExpoAGain, h, v); },
     [](HVandrelcam h, int v) { return Vandrelcam_put_ExpoAGain(h, static_cast<unsigned>(v)); }},
    {3, VANDRELCAM_AETARGET_MIN, VANDRELCAM_AETARGET_MAX, 120,
     [](HVandrelcam h, int* v) { return ReadAs(Vandrelcam_get_AutoExpoTarget, h, v); },
     [](HVandrelcam h, int v) {
         return Vandrelcam_put_AutoExpoTarget(h, static_cast<unsigned>(v));
     }},
    {4, VANDRELCAM_TEMP_MIN, VANDRELCAM_TEMP_MAX, VANDRELCAM_TEMP_DEF,
     [](HVandrelcam h, int* v) {
         int tint = 0;
         return Vandrelcam_get_TempTint(h, v, &tint);
     },
     [](HVandrelcam h, int v) {
         int temp = 0, tint = 0;
         // Temperature and tint are written as a pair, so the current tint is read and sent back
         // unchanged; a failed read is returned without a write.
         const HRESULT r = Vandrelcam_get_TempTint(h, &temp, &tint);
         return r < 0 ? r : Vandrelcam_put_TempTint(h, v, tint);
     }},
    {5, VANDRELCAM_TINT_MIN, VANDRELCAM_TINT_MAX, VANDRELCAM_TINT_DEF,
     [](HVandrelcam h, int* v) {
         int temp = 0;
         return Vandrelcam_get_TempTint(h, &temp, v);
     },
     [](HVandrelcam h, int v) {
         int temp = 0, tint = 0;
         const HRESULT r = Vandrelcam_get_TempTint(h, &temp, &tint);
         return r < 0 ? r : Vandrelcam_put_TempTint(h, temp, v);
     }},
    {6, VANDRELCAM_CONTRAST_MIN, VANDRELCAM_CONTRAST_MAX, 0, Vandrelcam_get_Contrast,
     Vandrelcam_put_Contrast},
    {7, VANDRELCAM_HUE_MIN, VANDRELCAM_HUE_MAX, 0, Vandrelcam_get_Hue, Vandrelcam_put_Hue},
    {8, VANDRELCAM_SATURATION_MIN, VANDRELCAM_SATURATION_MAX, 128, Vandrelcam_get_Saturation,
     Vandrelcam_put_Saturation},
    {9, VANDRELCAM_BRIGHTNESS_MIN, VANDRELCAM_BRIGHTNESS_MAX, 0, Vandrelcam_get_Brightness,
     Vandrelcam_put_Brightness},
    {10, VANDRELCAM_GAMMA_MIN, VANDRELCAM_GAMMA_MAX, 100, Vandrelcam_get_Gamma,
     Vandrelcam_put_Gamma},
    {11, 0, 1, 1, Vandrelcam_get_AutoExpoEnable, Vandrelcam_put_AutoExpoEnable},
    {13, 0, 1, 0, Vandrelcam_get_Mode, Vandrelcam_put_Mode},
    {14, 0, 2, 0, Vandrelcam_get_HZ, Vandrelcam_put_HZ},
    {18, 0, 500, 0, GetOption<VANDRELCAM_OPTION_SHARPENING>,
     PutOption<VANDRELCAM_OPTION_SHARPENING>},
    {19, VANDRELCAM_WBGAIN_MIN, VANDRELCAM_WBGAIN_MAX, 0, GetGain<0>, PutGain<0>},
    {20, VANDRELCAM_WBGAIN_MIN, VANDRELCAM_WBGAIN_MAX, 0, GetGain<1>, PutGain<1>},
    {21, VANDRELCAM_WBGAIN_MIN, VANDRELCAM_WBGAIN_MAX, 0, GetGain<2>, PutGain<2>},
    {22, 0, 100, 0, GetOption<VANDRELCAM_OPTION_DENOISE>, PutOption<VANDRELCAM_OPTION_DENOISE>},
    {32, 0, 65535, 0, GetRect<0>, PutRect<0>},
    {33, 0, 65535, 0, GetRect<1>, PutRect<1>},
    {34, 0, 65535, 0, GetRect<2>, PutRect<2>},
    {35, 0, 65535, 0, GetRect<3>, PutRect<3>},
    {36, 0, 1, 0, Vandrelcam_get_VFlip, Vandrelcam_put_VFlip},
    {37, 0, 1, 0, Vandrelcam_get_HFlip, Vandrelcam_put_HFlip},
    {39, 0, 15, 0, [](HVandrelcam h, int* v) { return ReadAs(Vandrelcam_get_eSize, h, v); },
     [](HVandrelcam h, int v) { return Vandrelcam_put_eSize(h, static_cast<unsigned>(v)); }},
    {128, 0, 1, 0, Vandrelcam_get_Chrome, Vandrelcam_put_Chrome},
    {129, 0, 1, 0, Vandrelcam_get_VFlip, Vandrelcam_put_VFlip},
    {130, 0, 1, 0, Vandrelcam_get_HFlip, Vandrelcam_put_HFlip},
    {-1, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

const CamlibParameter* CamlibParameters() {
    return kParameters;
}

const CamlibParameter* FindCamlibParameter(int id) {
    // A negative id finds nothing, as the loop ends before the closing row is compared.
    for (const CamlibParameter* p = kParameters; p->id >= 0; ++p)
        if (p->id == id) return p;
    return nullptr;
}

}  // namespace vandrelnam
