#pragma once
// The private window messages between the filter's pages, and from the
// camera callbacks to a page's dialog. All are posted, except the Enter-key
// hook's two, which are sent.
namespace vandrel::pages {

// Enter pressed in the page's first or second hooked edit field.
inline constexpr unsigned PageMsgEnter1 = 1034;
inline constexpr unsigned PageMsgEnter2 = 1035;
// New white balance: wParam the temperature, lParam the tint.
inline constexpr unsigned PageMsgTempTint = 2024;
// A histogram block in wParam (histogram page), or new gains (RGB colour page).
inline constexpr unsigned PageMsgData = 2025;
// The camera changed its exposure, or its colour/gray output.
inline constexpr unsigned PageMsgCameraEvent = 2026;
// The exposure page writes its auto-exposure box to the camera.
inline constexpr unsigned PageMsgReapplyAutoExpo = 2027;
// Re-read every control from the camera (after a preset was loaded).
inline constexpr unsigned PageMsgRefresh = 0xA758;
// Re-read the actual exposure time.
inline constexpr unsigned PageMsgExpoTimeChanged = 0xA759;
// Re-read what depends on the pixel format, the sampling, the low-noise mode.
inline constexpr unsigned PageMsgFormatChanged = 0xA760;
inline constexpr unsigned PageMsgSamplingChanged = 0xA761;
inline constexpr unsigned PageMsgLowNoiseChanged = 0xA762;

}  // namespace vandrel::pages
