#pragma once
// The control ids of the histogram page (dialog 127).
namespace vandrel::pages::histogram_ids {

inline constexpr int kPageDialog = 127;
inline constexpr int kPlot = 1021;
inline constexpr int kChannelList = 1022;
inline constexpr int kRefreshButton = 1018;
inline constexpr int kDefaultsButton = 1019;
inline constexpr int kAutoButton = 1013;
inline constexpr int kLeftEdit = 1044;
inline constexpr int kLeftUpDown = 1447;
inline constexpr int kRightEdit = 1449;
inline constexpr int kRightUpDown = 1448;

}  // namespace vandrel::pages::histogram_ids
