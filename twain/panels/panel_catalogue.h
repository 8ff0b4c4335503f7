#pragma once
// The settings panels the camera device adds, in display order: each one's
// key (its identity, compared by address), class, dialog resource, English
// title and the controls enabled together while a camera is open.
#include <array>
#include <cstddef>
#include <cstdint>

#include "win/win_types.h"

namespace vandrel::twain {

inline constexpr win::WCHAR kKeyCamera[] = VWTEXT("IDD_CAMERA");
inline constexpr win::WCHAR kKeyExposure[] = VWTEXT("IDD_EXPOSURE");
inline constexpr win::WCHAR kKeyExposureGh[] = VWTEXT("IDD_EXPOSUREGH");
inline constexpr win::WCHAR kKeyTempTint[] = VWTEXT("IDD_TEMPTINT");
inline constexpr win::WCHAR kKeyWbRgb[] = VWTEXT("IDD_WBRGB");
inline constexpr win::WCHAR kKeyBitDepth[] = VWTEXT("IDD_BITDEPTH");
inline constexpr win::WCHAR kKeyFormat[] = VWTEXT("IDD_FORMAT");
inline constexpr win::WCHAR kKeyFormat3[] = VWTEXT("IDD_FORMAT3");
inline constexpr win::WCHAR kKeyColor[] = VWTEXT("IDD_COLOR");
inline constexpr win::WCHAR kKeySpeed[] = VWTEXT("IDD_SPEED");
inline constexpr win::WCHAR kKeyPrecise[] = VWTEXT("IDD_PRECISE");
inline constexpr win::WCHAR kKeyMode[] = VWTEXT("IDD_MODE");
inline constexpr win::WCHAR kKeyFlip[] = VWTEXT("IDD_FLIP");
inline constexpr win::WCHAR kKeySample[] = VWTEXT("IDD_SAMPLE");
inline constexpr win::WCHAR kKeyHz[] = VWTEXT("IDD_HZ");
inline constexpr win::WCHAR kKeyCool[] = VWTEXT("IDD_COOL");
inline constexpr win::WCHAR kKeyHeat[] = VWTEXT("IDD_HEAT");
inline constexpr win::WCHAR kKeyCg[] = VWTEXT("IDD_CG");
inline constexpr win::WCHAR kKeyCgHdr[] = VWTEXT("IDD_CGHDR");
inline constexpr win::WCHAR kKeyCgHml[] = VWTEXT("IDD_CGHML");
inline constexpr win::WCHAR kKeyHistogram[] = VWTEXT("IDD_HISTOGRAM");
inline constexpr win::WCHAR kKeyNr[] = VWTEXT("IDD_NR");
inline constexpr win::WCHAR kKeyDynamicDefect[] = VWTEXT("IDD_DYNAMICDEFECT");
inline constexpr win::WCHAR kKeyHdr[] = VWTEXT("IDD_HDR");
inline constexpr win::WCHAR kKeyUsm[] = VWTEXT("IDD_USM");
inline constexpr win::WCHAR kKeyFfc[] = VWTEXT("IDD_FFC");
inline constexpr win::WCHAR kKeyDfc[] = VWTEXT("IDD_DFC");
inline constexpr win::WCHAR kKeyFpnc[] = VWTEXT("IDD_FPNC");
inline constexpr win::WCHAR kKeyMisc[] = VWTEXT("IDD_MISC");
inline constexpr win::WCHAR kKeyPreset[] = VWTEXT("IDD_PRESET");
inline constexpr win::WCHAR kKeyStatus[] = VWTEXT("IDD_STATUS");
inline constexpr win::WCHAR kKeyGlobal[] = VWTEXT("IDD_GLOBAL");

struct PanelDescription {
    const win::WCHAR* key;
    const char* className;
    int dialog;
    const win::WCHAR* title;
    const uint32_t* controls;  // zero-terminated; null for none
    bool takesDevice;          // the Global panel works on the settings alone
};

constexpr size_t kPanelCount = 32;
extern const std::array<PanelDescription, kPanelCount> kPanelCatalogue;

// The description of the panel with this key (compared by address); null when none.
const PanelDescription* FindPanel(const win::WCHAR* key);

}  // namespace vandrel::twain
