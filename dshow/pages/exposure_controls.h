/*
 * Names the control numbers by which code reaches the controls of three dialogs. The numbers must
 * match the dialog templates, and they are unique only within one dialog, so an id has to be used
 * with the window of its own group.
 */
#pragma once
// The control ids of the exposure page (dialog 125) and its two modal
// dialogs, "Exposure Time" (143) and "Auto Exposure" (148).
namespace vandrel::pages::exposure_ids {

inline constexpr int kPageDialog = 125;
inline constexpr int kAutoBox = 1048;
inline constexpr int kTargetSlider = 1049;
inline constexpr int kTargetLabel = 1052;
inline constexpr int kTimeSlider = 1051;
inline constexpr int kTimeButton = 1054;
inline constexpr int kGainSlider = 1053;
// The same number as kMaxTimeRange in the "Auto Exposure" dialog.
inline constexpr int kGainCaption = 1450;
inline constexpr int kGainLabel = 1057;
inline constexpr int kOptionsButton = 1001;
inline constexpr int kDefaultsButton = 1006;

inline constexpr int kTimeDialog = 143;
inline constexpr int kTimeEdit = 1044;
inline constexpr int kTimeUpDown = 1447;
inline constexpr int kTimeRange = 1446;

inline constexpr int kAutoDialog = 148;
inline constexpr int kPolicyList = 1108;
// This edit and its up-down share the numbers 1044 and 1447 with those of the "Exposure Time"
// dialog; only the dialog window tells them apart.
inline constexpr int kMaxTimeEdit = 1044;
inline constexpr int kMaxTimeUpDown = 1447;
inline constexpr int kMaxTimeRange = 1450;
inline constexpr int kMaxGainEdit = 1449;
inline constexpr int kMaxGainUpDown = 1448;
inline constexpr int kMaxGainRange = 1454;
inline constexpr int kThresholdEdit = 1107;
inline constexpr int kThresholdUpDown = 1109;
inline constexpr int kThresholdRange = 1459;
inline constexpr int kPeakEnable = 1221;
inline constexpr int kPeakDisable = 1209;
inline constexpr int kPercentEdit = 1050;
inline constexpr int kPercentUpDown = 1354;
inline constexpr int kTips = 1186;
// The same number as the page's kOptionsButton, while the page's own defaults button is 1006. A
// handler shared between the two windows would mix them up.
inline constexpr int kAutoDefaults = 1001;

}  // namespace vandrel::pages::exposure_ids
