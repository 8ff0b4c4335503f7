/*
 * Classifies a raw driver report by its type and checks frame reports against the pool before
 * their addresses are handed on. One bad packet drops the whole frame; the frame number and count
 * are kept for the log.
 */
#include "win/driver_report.h"

#include <cstring>

namespace vandrel::win {
namespace {

constexpr uint32_t kTypeStatus = 0;
constexpr uint32_t kTypeFrame = 1;
constexpr uint32_t kTypeResend = 2;

// A buffer of the pool, on a buffer boundary, whose datagram fits the buffer.
bool IsPoolPacket(uint64_t address, const PoolView& pool) {
    if (!pool.base || pool.shape.bufferSize < kPacketDatagram) return false;
    const auto base = reinterpret_cast<uintptr_t>(pool.base);
    // The lower bound comes first, since the unsigned subtraction would wrap for an address below
    // the pool.
    if (address < base || address - base >= pool.shape.poolBytes) return false;
    const uint64_t offset = address - base;
    // With buffers of 2048 bytes, offset 4096 passes and 4100 fails with remainder 4.
    if (offset % pool.shape.bufferSize) return false;
    uint32_t length = 0;
    std::memcpy(&length, pool.base + offset + kPacketPayloadLength, sizeof length);
    // Summed in 64 bits, so a length near the 32-bit limit cannot wrap to a small total.
    return uint64_t{kPacketDatagram} + pool.headerLength + length <= pool.shape.bufferSize;
}

DriverReport ReadFrame(const uint64_t* report, const ReportHead& head, const PoolView& pool) {
    // Must precede the loop, as it bounds how many addresses are read from the report. A count of
    // zero passes as an empty frame.
    if (head.count > pool.shape.maxnum) return {ReportKind::kDropped, head.word, head.count};
    const uint64_t* addresses = report + kReportPackets / sizeof(uint64_t);
    for (uint32_t i = 0; i < head.count; ++i)
        if (!IsPoolPacket(addresses[i], pool)) return {ReportKind::kDropped, head.word, head.count};
    // The list is not copied: it points into the report and is valid only while that buffer is
    // unchanged.
    return {ReportKind::kFrame, head.word, head.count, reinterpret_cast<void* const*>(addresses)};
}

}  // namespace

DriverReport ReadReport(const uint64_t* report, const PoolView& pool) {
    static_assert(sizeof(void*) == sizeof(uint64_t), "the driver reports 64-bit addresses");
    ReportHead head{};
    std::memcpy(&head, report, sizeof head);
    switch (head.type) {
        case kTypeStatus:
            return {ReportKind::kStatus, head.word};
        case kTypeFrame:
            return ReadFrame(report, head, pool);
        case kTypeResend:
            return {ReportKind::kResend};
        default:
            return {ReportKind::kBadType, head.type};
    }
}

}  // namespace vandrel::win
