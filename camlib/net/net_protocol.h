#pragma once
// Fixed numbers of the network camera protocol, shared by the engine and the
// simulated camera. Every datagram begins "X", "W", a session or marker byte
// and a type letter; numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vandrel::netproto {

constexpr uint16_t kDiscoveryPort = 59018;  // 0xE68A
constexpr uint8_t kMagic0 = 'X';
constexpr uint8_t kMagic1 = 'W';

// Type letters.
constexpr uint8_t kDiscover = 'B';
constexpr uint8_t kResult = 'R';
constexpr uint8_t kPut = 'P';
constexpr uint8_t kGet = 'G';
constexpr uint8_t kOpen = 'O';
constexpr uint8_t kClose = 'C';
constexpr uint8_t kNotify = 'N';
constexpr uint8_t kEvent = 'E';
constexpr uint8_t kAck = 'A';
constexpr uint8_t kDrop = 'D';
constexpr uint8_t kLost = 'L';
constexpr uint8_t kStart = 'S';
constexpr uint8_t kStop = 'T';

// The engine reads at most this much of one datagram.
constexpr size_t kMaxDatagram = 1500;
constexpr size_t kDiscoveryRequestLength = 30;

// Command channel.
constexpr size_t kCommandHeader = 12;  // "XW" sid type, u32 seq, u32 para
constexpr size_t kValueBytes = 16;
constexpr uint32_t kParaOpen = 0x10000000;
constexpr uint32_t kParaClose = 0x10000001;
constexpr uint32_t kParaFirstPush = 0x10000002;
constexpr uint32_t kParaHeartbeat = 62;
constexpr uint32_t kHeartbeatMs = 500;

// Stream.
constexpr size_t kStreamHeader = 16;  // "XW" xx xx, u32 frame, u32 packet, u32 count

inline void PutU16(uint8_t* p, uint16_t v) {
    std::memcpy(p, &v, 2);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline void PutU64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
inline uint16_t GetU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t GetU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline bool HasMagic(const uint8_t* p, size_t length) {
    return length >= 2 && p[0] == kMagic0 && p[1] == kMagic1;
}

}  // namespace vandrel::netproto
