#pragma once
// Fitting completed bulk transfers into a frame: the plain layout of direct
// cameras and the bridge layout, whose firmware ends a frame with a short or
// zero-length block and may send the last data block a little short.
// Pure functions over the frame-read state, so both layouts are testable
// without a bus.
#include <cstdint>

#include "usb/frame_read.h"

namespace vandrel {

// Plain layout: block count and last length from frame and transfer length.
// A frame of k transfers plus r bytes is k full blocks and one of exactly r
// bytes, zero-length when r is 0.
void CalcPlainLayout(FrameReadContext& ctx);

// Bridge layout (kind, block count, last length); resets the placed bytes.
void Calc2630(FrameReadContext& ctx);

// Offers one completed block of `received` bytes at `block`; true when it fits
// and was copied into the frame (blocks read then counts it).
bool AssemblePlainBlock(FrameReadContext& ctx, uint32_t received, const uint8_t* block);
bool AssembleBridgeBlock(FrameReadContext& ctx, uint32_t received, const uint8_t* block);

}  // namespace vandrel
