#pragma once
// Ranges and starts shared by the white-balance panels, and the modes
// they share with the camera.

constexpr int kWbGridColumns = 8;
constexpr int kWbTempMin = 1000;
constexpr int kWbTempMax = 25000;
constexpr int kWbTempStart = 6503;
constexpr int kWbTintMin = 100;
constexpr int kWbTintMax = 2500;
constexpr int kWbTintStart = 1000;
constexpr int kWbGainMin = -127;
constexpr int kWbGainMax = 127;
constexpr int kWbRedStart = -101;
constexpr int kWbGreenStart = -112;
constexpr int kWbBlueStart = -95;

constexpr int kWbModeManual = 0;
constexpr int kWbModeAuto = 1;
constexpr int kWbModeRegion = 2;
