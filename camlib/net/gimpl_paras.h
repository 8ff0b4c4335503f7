/*
 * Gives the numbers that go into the parameter field of requests to the camera, so the device's
 * methods can name them instead of repeating literals. Most ids are sent as they stand, while the
 * flash area ids are combined with an area index first. The values are part of the protocol:
 * changing one changes what the camera is asked to do.
 */
#pragma once
// The camera-side parameter ids the network device sends, by their role.
// What each one does in the camera is the firmware's; these are the ids,
// request kinds and widths the library uses.
#include <cstdint>

namespace vandrel::gpara {

constexpr uint32_t kName = 2;
constexpr uint32_t kReset = 3;  // also the image processor switch
// Asked for the firmware flash; the areas are asked through kFlashAreaBusy. A value other than 0
// means busy.
constexpr uint32_t kFlashBusy = 7;
// StartStream puts 0 here before it starts the engine.
constexpr uint32_t kPause = 8;
constexpr uint32_t kExpoTime = 11;
constexpr uint32_t kExpoGain = 12;
constexpr uint32_t kSpeed = 15;
constexpr uint32_t kBlackLevel = 18;
constexpr uint32_t kConversionGain = 19;
constexpr uint32_t kSharpening = 20;
constexpr uint32_t kDenoise = 21;
constexpr uint32_t kLowNoise = 22;
constexpr uint32_t kGlobalReset = 23;
constexpr uint32_t kAePercent = 24;
constexpr uint32_t kBinSkip = 25;
constexpr uint32_t kAntiShutter = 26;
constexpr uint32_t kLed = 27;
constexpr uint32_t kHeat = 32;
constexpr uint32_t kLightSource = 33;
constexpr uint32_t kNetParam22 = 34;
constexpr uint32_t kTestPattern = 38;
constexpr uint32_t kDdrFlush = 42;
constexpr uint32_t kRealTime = 43;
constexpr uint32_t kAwbRect = 44;
constexpr uint32_t kAeRect = 45;
constexpr uint32_t kAbbRect = 46;
constexpr uint32_t kExpoBoth = 47;
constexpr uint32_t kWbGains = 48;
constexpr uint32_t kBlackBalance = 49;
constexpr uint32_t kColorMatrix = 50;
constexpr uint32_t kHwEvent = 51;
constexpr uint32_t kHdrK = 54;
constexpr uint32_t kHdrB = 55;
constexpr uint32_t kHdrThreshold = 56;
constexpr uint32_t kGamma = 57;
constexpr uint32_t kText58 = 58;
constexpr uint32_t kText59 = 59;
// Carries 0 or 1 as TimeoutModeSent works it out, not the mode the caller stored.
constexpr uint32_t kTimeoutMode = 60;
constexpr uint32_t kOverclock = 63;
constexpr uint32_t kResetSensor = 64;
constexpr uint32_t kXY = 65;
constexpr uint32_t kHwDefect = 66;
constexpr uint32_t kLowPower = 67;
constexpr uint32_t kLensPair = 68;
constexpr uint32_t kLensRead = 69;
constexpr uint32_t kVendor = 70;
constexpr uint32_t kReadoutMode = 71;
// Takes a percentage. The highest precise frame rate is worked out from the same share, so
// SetBandwidth can send the rate again afterwards.
constexpr uint32_t kBandwidth = 0x1010;
// Sent as a record of two words, the frame rate value and then the line length it assumes.
constexpr uint32_t kPrecise = 0x1011;
constexpr uint32_t kFan = 0x101C;
constexpr uint32_t kTec = 0x101D;
constexpr uint32_t kTecTarget = 0x101E;
constexpr uint32_t kTecVoltage = 0x101F;
constexpr uint32_t kTemperature = 0x1023;
constexpr uint32_t kNetParam1024 = 0x1024;
constexpr uint32_t kNetParam1025 = 0x1025;
constexpr uint32_t kTriggerMode = 0x2028;
constexpr uint32_t kTrigger = 0x2029;
constexpr uint32_t kExpoPostDelay = 0x2050;
constexpr uint32_t kExpoPreDelay = 0x2051;
constexpr uint32_t kLineDelay = 0x2053;  // pre and post alike; 0x2052 is not used
constexpr uint32_t kSequencer = 0x2054;
constexpr uint32_t kSequencerNumber = 0x2055;
constexpr uint32_t kSequencerTime = 0x2056;
constexpr uint32_t kSequencerGain = 0x2057;
constexpr uint32_t kUartPresent = 0x206C;
constexpr uint32_t kUartWrite = 0x206F;
constexpr uint32_t kUartRead = 0x2070;
constexpr uint32_t kTriggerFlag = 0x2075;
constexpr uint32_t kFlashAreaBusy = 0x4007;
constexpr uint32_t kFirmwareBlockWrite = 0x4008;
constexpr uint32_t kFirmwareBlockRead = 0x4009;
// The request words are the length first and the address second, here and for kEepromWrite, whose
// data travels as the payload.
constexpr uint32_t kEepromRead = 0x4010;
constexpr uint32_t kEepromWrite = 0x4011;
constexpr uint32_t kFlashPageRead = 4;
constexpr uint32_t kFlashPageWrite = 5;
// Sent with the value 0 and no range, unlike kAreaErase, which takes offset and length.
constexpr uint32_t kFlashErase = 6;
// The three area ids are bases: the area index is added shifted left by 16, so erasing area 2 uses
// 0x24006.
constexpr uint32_t kAreaPageRead = 0x4004;
constexpr uint32_t kAreaPageWrite = 0x4005;
constexpr uint32_t kAreaErase = 0x4006;
// Identity writes of the raw access: the MAC and the address record.
constexpr uint32_t kIdentityMac = 0;
constexpr uint32_t kIdentityAddress = 1;

}  // namespace vandrel::gpara
