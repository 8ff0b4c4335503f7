#pragma once
// What the library says to the cameras' own USB driver: its I/O control codes
// (device type 0x22, any access) and the 10-byte record of a vendor request.
#include <array>
#include <cstdint>

#include "win/win_types.h"

namespace vandrel::win {

constexpr DWORD kIoctlGetDeviceDescriptor = 0x222004;
constexpr DWORD kIoctlResetPort = 0x222031;
constexpr DWORD kIoctlResetPipe = 0x222035;
constexpr DWORD kIoctlAbortPipe = 0x22203D;
constexpr DWORD kIoctlSetInterface = 0x222040;
constexpr DWORD kIoctlReadPipe = 0x22204E;
constexpr DWORD kIoctlWritePipe = 0x222051;
constexpr DWORD kIoctlVendorRequest = 0x222059;
constexpr DWORD kIoctlGetConfigState = 0x2220A0;
constexpr DWORD kIoctlSetConfigState = 0x2220A4;
constexpr DWORD kIoctlQueryRemoved = 0x2220AC;

// The driver's vendor request, little-endian: direction (0 host to device),
// request type 2, two zero bytes, request, a zero byte, value, index.
struct DriverVendorRecord {
    uint8_t bytes[10];
};
static_assert(sizeof(DriverVendorRecord) == 10, "the driver reads exactly 10 bytes");

constexpr uint8_t kDriverVendorRequestType = 2;

inline DriverVendorRecord MakeDriverVendorRecord(bool deviceToHost, uint8_t request, uint16_t value,
                                                 uint16_t index) {
    return {{static_cast<uint8_t>(deviceToHost ? 1 : 0), kDriverVendorRequestType, 0, 0, request, 0,
             static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8),
             static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)}};
}

// The interface the driver's set-interface control selects.
constexpr std::array<BYTE, 2> kDriverInterfaceSetting = {0, 1};

// The 18-byte device descriptor's fields the transport reads.
constexpr DWORD kDeviceDescriptorBytes = 18;
inline uint16_t DescriptorVendorId(const BYTE* d) {
    return static_cast<uint16_t>(d[8] | d[9] << 8);
}
inline uint16_t DescriptorRelease(const BYTE* d) {
    return static_cast<uint16_t>(d[12] | d[13] << 8);
}

}  // namespace vandrel::win
