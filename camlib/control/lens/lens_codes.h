#pragma once
// The lens adapter's command codes: writes 0x3001 to 0x3040 carry a 16-bit
// value, reads 0x3100 to 0x3119 answer one. The initialisation values belong
// to the adapter's firmware and are sent unchanged.
#include <cstdint>

namespace vandrel::lens {

// ---- Writes ----
constexpr uint16_t kRestartNearCounter = 0x3003;  // the motor counter restarts here
constexpr uint16_t kIdentify = 0x3007;
constexpr uint16_t kAdapterMode = 0x300f;
constexpr uint16_t kQuerySwitch = 0x300a;
constexpr uint16_t kQueryFocalLength = 0x300b;
constexpr uint16_t kQueryApertureRange = 0x300c;
constexpr uint16_t kQueryPosition = 0x300d;
constexpr uint16_t kQueryDistances = 0x300e;
constexpr uint16_t kApertureOpen = 0x3010;
constexpr uint16_t kApertureClose = 0x3011;
constexpr uint16_t kApertureStep = 0x3012;
constexpr uint16_t kDriveNear = 0x3013;
constexpr uint16_t kDriveFar = 0x3014;
constexpr uint16_t kMoveSteps = 0x3015;
constexpr uint16_t kFinishInit = 0x3016;
// The focus window the camera measures sharpness over: the switch, then x
// and width in units of four pixels, y and height in pixels.
constexpr uint16_t kWindowOn = 0x3030;
constexpr uint16_t kWindowX = 0x3031;
constexpr uint16_t kWindowY = 0x3032;
constexpr uint16_t kWindowWidth = 0x3033;
constexpr uint16_t kWindowHeight = 0x3034;

constexpr uint16_t kApertureOpenValue = 0x1380;
constexpr uint16_t kApertureCloseValue = 0x137f;
constexpr uint16_t kDriveNearValue = 0x600;
constexpr uint16_t kDriveFarValue = 0x500;
constexpr uint16_t kIdentifyValue = 0x800a;
constexpr uint16_t kAdapterModeValue = 0x500f;
constexpr uint16_t kRestartNearValue = 0xc00;
constexpr uint16_t kFinishInitValue = 0xf000;
constexpr uint16_t kQuerySwitchValue = 0x9000;
constexpr uint16_t kQueryFocalLengthValue = 0xa000;
constexpr uint16_t kQueryApertureRangeValue = 0xb000;
constexpr uint16_t kQueryPositionValue = 0xc000;
constexpr uint16_t kQueryDistancesValue = 0xc200;

// The command and read ranges.
constexpr uint16_t kFirstWrite = 0x3001, kLastWrite = 0x3040;
constexpr uint16_t kFirstRead = 0x3100, kLastRead = 0x3119;

// The first writes of the initialisation, in order.
struct LensWrite {
    uint16_t code;
    uint16_t value;
};
constexpr LensWrite kInitWrites[] = {
    {0x3001, 0x900}, {0x3002, 0xb00}, {0x3004, 0xd00}, {0x3005, 0xe00}, {0x3006, 0xf00}};

// ---- Reads ----
constexpr uint16_t kStatus = 0x3100;
constexpr uint16_t kLensId = 0x3108;
constexpr uint16_t kValueB = 0x3109;
constexpr uint16_t kValueA = 0x310a;
constexpr uint16_t kSwitch = 0x310e;
constexpr uint16_t kFocalLength = 0x3110;
constexpr uint16_t kMinAperture = 0x3113;
constexpr uint16_t kMaxAperture = 0x3114;
constexpr uint16_t kPosition = 0x3116;
constexpr uint16_t kDistance1 = 0x3118;
constexpr uint16_t kDistance2 = 0x3119;

constexpr uint16_t kStatusReady = 0x91;
constexpr uint16_t kSwitchAutoFocus = 0x80;

// ---- Move report ----
// The camera's lens event record: kind byte 3, the status (3 = move
// finished), the motor position big-endian, the flag byte.
constexpr uint8_t kReportKind = 3;
constexpr uint8_t kMoveFinished = 3;
constexpr uint8_t kFlagBusy = 0x04;     // flag bit 2
constexpr uint8_t kFlagEndStop = 0x10;  // flag bit 4: the end stop was reached
constexpr uint32_t kReportBytes = 5;

}  // namespace vandrel::lens
