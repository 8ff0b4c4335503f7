#pragma once
// What one datagram on a camera's stream socket is: a packet of a frame
// still to come, a packet of a frame already delivered, a control packet of
// the camera, or something else.
#include <cstddef>
#include <cstdint>

namespace vandrel {

enum class DatagramKind : uint8_t {
    kData,     // a packet of a frame above the last delivered one
    kStale,    // shaped like a data packet, of a frame already delivered
    kControl,  // "X", "W" at the start: the camera's "A", "D" and others
    kForeign,  // 8 bytes or more of something else
    kShort,    // fewer than 8 bytes
};

struct StreamDatagram {
    DatagramKind kind = DatagramKind::kShort;
    uint8_t type = 0;    // control: the type letter
    uint32_t frame = 0;  // data, stale and control
    uint32_t packet = 0;
    uint32_t count = 0;
};

// Data packets are longer than `hsize`, carry "X", "W" at the start of their
// 16-byte header (hsize - 16), a packet count of at most `maxnum` and a
// packet number below it. A frame number above `lastFrame` makes a data
// packet; a non-zero one not above it a stale packet.
StreamDatagram ClassifyDatagram(const uint8_t* datagram, size_t length, uint32_t hsize,
                                uint32_t lastFrame, uint32_t maxnum);

// The control packets of the camera.
constexpr uint8_t kControlCheck = 'A';  // ask for what is missing up to that frame
constexpr uint8_t kControlDrop = 'D';   // forget frames up to that frame
constexpr size_t kControlMinLength = 8;

}  // namespace vandrel
