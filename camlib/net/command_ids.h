#pragma once
// Parameter ids the command channel treats specially: values the camera
// reports by itself, puts a newer put of the same id supersedes, and ids that
// never leave the host.
#include <cstdint>

namespace vandrel::cmdid {

// Ids whose value a camera may report on its own ("N" notifications).
bool IsCached(uint32_t para);
// Ids whose newer unwaited put supersedes an older one (a moving slider).
bool IsIdempotent(uint32_t para);

// Above this: controls of the stream engine, applied by `put` at once.
constexpr uint32_t kStreamControlFloor = 0x40000000;
constexpr uint32_t kWaitPercent = 0x40000001;
constexpr uint32_t kFlush = 0x40000002;
constexpr uint32_t kPause = 0x40000003;
// From here to kStreamControlFloor: markers completed when dispatched.
constexpr uint32_t kLocalMarkerFloor = 0x20000000;
// The marker that also empties the queue behind it (close).
constexpr uint32_t kEmptyQueue = 0x20000001;

inline bool IsStreamControl(uint32_t para) {
    return para >= kStreamControlFloor;
}
inline bool IsLocalMarker(uint32_t para) {
    return para >= kLocalMarkerFloor;
}

// Paras with a packet layout of their own.
constexpr uint32_t kName = 2;
constexpr uint32_t kText58 = 0x3A;
constexpr uint32_t kText59 = 0x3B;
constexpr uint32_t kFirmwareFlashRead = 4;
constexpr uint32_t kFirmwareFlashWrite = 5;
constexpr uint32_t kFirmwareBlockWrite = 0x4008;
constexpr uint32_t kFirmwareBlockRead = 0x4009;
constexpr uint32_t kEepromRead = 0x4010;
constexpr uint32_t kEepromWrite = 0x4011;
// Flash-area page reads and writes carry the area index in bits 16 to 23.
constexpr uint32_t kAreaMask = 0xFF00FFFF;
constexpr uint32_t kAreaPageRead = 0x4004;
constexpr uint32_t kAreaPageWrite = 0x4005;

inline bool IsAreaPageRead(uint32_t para) {
    return (para & kAreaMask) == kAreaPageRead;
}
inline bool IsAreaPageWrite(uint32_t para) {
    return (para & kAreaMask) == kAreaPageWrite;
}

}  // namespace vandrel::cmdid
