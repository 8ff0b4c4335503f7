#pragma once
// One report of the packet driver, read and checked where it enters: a frame
// report counts only when its packet count fits the basket and every packet
// address is a buffer of this stream's pool whose datagram (header and
// payload) ends inside the buffer.
// Anything else is dropped, never followed.
#include <cstdint>

#include "win/packet_driver_records.h"

namespace vandrel::win {

// The pool as the driver was told of it.
struct PoolView {
    const uint8_t* base = nullptr;
    PoolShape shape;
    // The stream header's bytes before a datagram's payload: the payload too
    // must end inside its buffer.
    uint32_t headerLength = 0;
};

enum class ReportKind {
    kStatus,   // word: 0 nothing new, else the system status
    kFrame,    // word: frame number; count packets at `packets`
    kResend,   // the stream-start datagram is to be sent again
    kBadType,  // word: the type
    kDropped,  // a frame report that fails the checks
};

struct DriverReport {
    ReportKind kind = ReportKind::kStatus;
    uint32_t word = 0;
    uint32_t count = 0;
    void* const* packets = nullptr;  // inside the report buffer
};

// Reads the report the driver wrote into `report` (ReportBytes(maxnum)
// bytes, 8-byte aligned).
DriverReport ReadReport(const uint64_t* report, const PoolView& pool);

}  // namespace vandrel::win
