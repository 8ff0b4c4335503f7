#pragma once
// What the library and the packet driver hand each other, in their byte
// layouts: the I/O control codes, the bind record of a stream, the frame
// report, the statistics record and the header at the start of every packet
// buffer of the pool. The driver reads the pool as this process lays it out,
// so the layouts are checked here and not left to the compiler.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "win/win_types.h"

namespace vandrel::win {

// The packet driver's device path ("\\.\" and the device name "gigepdrv").
inline constexpr const WCHAR* kPacketDriverPath = VWTEXT("\\\\.\\gigepdrv");
// The driver interface this library speaks (the major version it must report).
constexpr uint32_t kPacketDriverInterface = 1;

// I/O control codes (device type 0x17, any access).
constexpr DWORD kDriverVersion = 0x170004;
constexpr DWORD kDriverBind = 0x170008;
constexpr DWORD kDriverReport = 0x17000E;
constexpr DWORD kDriverRelease = 0x170013;
constexpr DWORD kDriverControl = 0x170014;
constexpr DWORD kDriverStatistics = 0x170018;
constexpr DWORD kDriverSelectAdapter = 0x17001C;

// Engine controls, the same ids the engine's put takes.
constexpr uint32_t kControlWaitPercent = 0x40000001;
constexpr uint32_t kControlFlush = 0x40000002;
constexpr uint32_t kControlPause = 0x40000003;

// The driver's fatal status when it is switched off for the adapter.
constexpr uint32_t kDriverDisabledStatus = 0xC00002B6;

using MacAddress = std::array<uint8_t, 6>;

// The header at the start of every packet buffer.
constexpr size_t kPacketNext = 0;
constexpr size_t kPacketPrevious = 8;
constexpr size_t kPacketStreamHeader = 16;  // pointer: buffer + 44 (+ 2 with the offset flag)
constexpr size_t kPacketPayload = 32;       // pointer: buffer + 44 + header length
constexpr size_t kPacketPayloadLength = 40;
constexpr size_t kPacketDatagram = 44;
// A buffer holds the camera's largest datagram and this much more.
constexpr uint32_t kPacketBufferSlack = 64;
// Frame baskets, each of maxnum packet buffers.
constexpr uint32_t kFrameBaskets = 4;

// What the stream's geometry is made of.
struct StreamGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    bool eightBit = true;  // the first pixel format (one byte a sample)
    uint32_t extra = 0;    // bytes beyond the pixels (self-description)
    uint32_t payload = 0;  // image bytes per datagram (self-description)
    uint32_t largestDatagram = 0;
    // The frame as the engine sizes its baskets, when that is more (the
    // 24-bit formats send three bytes a pixel): 0 for none.
    uint64_t leastFrameBytes = 0;
};

// The pool's shape for one stream.
struct PoolShape {
    uint32_t maxnum = 0;      // packet buffers per frame basket
    uint32_t bufferSize = 0;  // largest datagram + 64
    uint32_t poolBytes = 0;   // 4 x maxnum buffers
};

// A UDP datagram of IPv4 carries at most this many bytes.
constexpr uint32_t kLargestUdpPayload = 65507;

// maxnum = ((b x width x height + extra) / payload + 35) rounded down to a
// multiple of 32, the frame's bytes taken at least as leastFrameBytes. Empty when the
// self-description gives no payload, a payload larger than its largest datagram or a datagram UDP
// cannot carry, or a pool that does not fit 32 bits: the stream then takes the socket path.
std::optional<PoolShape> ShapePool(const StreamGeometry& geometry);

// Sets the two pointers of every buffer's header (offsets 16 and 32) once,
// when the pool is made.
void PreparePacketBuffers(uint8_t* pool, const PoolShape& shape, bool headerOffsetFlag,
                          uint32_t headerLength);

// The bind record, given to the driver once per stream. Multi-byte fields
// without a note are little-endian; the network-order ones are byte arrays.
struct BindRecord {
    uint32_t maxnum;
    uint32_t headerOffsetFlag;
    uint32_t headerLength;
    uint32_t payload;
    uint32_t largestDatagram;
    uint32_t bufferSize;
    uint32_t waitPercent;
    uint8_t session;
    uint8_t zero0[3];
    uint64_t pool;
    // Ethernet header of frames from the camera: host MAC, camera MAC, 0x0800.
    uint8_t inbound[14];
    uint8_t zero1[2];
    uint8_t cameraIp[4];
    uint8_t hostIp[4];
    uint8_t cameraPort[2];
    uint8_t hostPort[2];
    // A ready Ethernet, IPv4 and UDP header of one 30-byte datagram from the
    // host to the camera's stream port, for the driver's own resend requests.
    uint8_t outbound[42];
    uint8_t zero2[2];
    uint64_t event;
};
static_assert(sizeof(BindRecord) == 120);
static_assert(offsetof(BindRecord, session) == 28);
static_assert(offsetof(BindRecord, pool) == 32);
static_assert(offsetof(BindRecord, inbound) == 40);
static_assert(offsetof(BindRecord, cameraIp) == 56);
static_assert(offsetof(BindRecord, cameraPort) == 64);
static_assert(offsetof(BindRecord, outbound) == 68);
static_assert(offsetof(BindRecord, event) == 112);

struct BindInputs {
    PoolShape shape;
    bool headerOffsetFlag = false;
    uint32_t headerLength = 0;
    uint32_t payload = 0;
    uint32_t largestDatagram = 0;
    uint32_t waitPercent = 1;
    uint8_t session = 0;
    uint64_t pool = 0;
    MacAddress hostMac{};
    MacAddress cameraMac{};
    uint32_t cameraIp = 0;  // a.b.c.d as a<<24 | b<<16 | c<<8 | d
    uint32_t hostIp = 0;
    uint16_t cameraPort = 0;
    uint16_t hostPort = 0;
    uint64_t event = 0;
};

BindRecord MakeBindRecord(const BindInputs& inputs);

// The standard IPv4 header checksum of `length` bytes (the checksum field
// itself counted as zero by the caller).
uint16_t Ipv4Checksum(const uint8_t* header, size_t length);

// The report the driver writes: a 24-byte head and 8 bytes per packet.
struct ReportHead {
    uint32_t type;
    uint32_t zero;
    uint32_t word;   // type 0: status; type 1: frame number
    uint32_t count;  // type 1: packets
};
static_assert(sizeof(ReportHead) == 16);
constexpr size_t kReportHeadBytes = 24;
constexpr size_t kReportPackets = 16;
constexpr size_t ReportBytes(uint32_t maxnum) {
    return size_t{maxnum} * 8 + kReportHeadBytes;
}

// The statistics record, the driver's and the software path's alike.
struct StatisticsRecord {
    uint64_t recv;
    uint64_t lost;
    uint32_t totalframe;
    uint32_t discard;
    uint32_t ack;  // the time-out watch's progress counter
    uint32_t unused;
};
static_assert(sizeof(StatisticsRecord) == 32);
static_assert(offsetof(StatisticsRecord, ack) == 24);

// The status query's word while a stream engine exists: the payload bytes
// per datagram, bit 16 set when the stream runs through the driver.
constexpr uint32_t kStatusDriverBit = 0x10000;
constexpr uint32_t StreamStatusWord(uint32_t payload, bool throughDriver) {
    return payload | (throughDriver ? kStatusDriverBit : 0);
}

}  // namespace vandrel::win
