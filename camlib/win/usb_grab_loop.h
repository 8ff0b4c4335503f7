#pragma once
// The frame read over Windows overlapped transfers: up to 26 reads in flight,
// each completed one checked and placed in submission order and its slot
// refilled before the next wait, a rejected block restarting the frame at the
// reads still in flight, transfer errors recovered within a budget. Every
// way out first collects every read in flight: no buffer is reused or freed
// while the system may still write into it.
#include <atomic>
#include <cstdint>

#include "usb/frame_read.h"
#include "win/clock.h"
#include "win/events.h"
#include "win/usb_device_link.h"

namespace vandrel::win {

// What the device class does with the frame's blocks.
class GrabBlocks {
  public:
    virtual ~GrabBlocks() = default;
    // Block count and last length (plain, or the bridge's own rule); run
    // again at every restart of the frame.
    virtual void Layout(FrameReadContext& ctx) = 0;
    // Checks the slot's received bytes (ctx.lengths[slot]) against the block
    // expected next and places it; false for a rejected block.
    virtual bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot) = 0;
};

struct GrabSettings {
    uint32_t waitMs = kInfinite;         // per wait; kInfinite: none
    bool noPacketRule = false;           // a time-out is the no-packet time-out (-3)
    uint32_t retryLimit = 1;             // restarts allowed after rejected blocks
    uint32_t submitPauseMs = kInfinite;  // pause before each submission; kInfinite: none
};

struct GrabCounters {
    int32_t retryBudget = 0;  // transfer-error recoveries left; N + 1 after every good transfer
    std::atomic<uint32_t> packets{0};
    std::atomic<uint32_t> failedPackets{0};
    std::atomic<uint32_t> frameRetries{0};
};

// 1 frame complete, 0 no frame (stopped, timed out without the no-packet
// rule, given up), -1 failure, -2 device gone, -3 no-packet time-out.
// `ctx` carries the frame buffer, the block length (transferLength) and the
// frame's byte count; `running` turning 0 stops the read.
int32_t UsbGrabFrame(UsbDeviceLink& link, Events& events, Clock& clock, GrabBlocks& blocks,
                     FrameReadContext& ctx, const std::atomic<uint8_t>& running,
                     const GrabSettings& settings, GrabCounters& counters);

}  // namespace vandrel::win
