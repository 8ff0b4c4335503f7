#pragma once
// Frame intake: the grab thread fills a frame record's geometry and format,
// then has the device read the frame into it.
#include <atomic>
#include <cstdint>

#include "pipeline/front_buffer.h"
#include "pipeline/pl_owner.h"

namespace vandrel {

// True when the rectangle is not all zero and is narrower or lower than the frame.
bool IsSubRect(const PlRect& rect, uint32_t width, uint32_t height);
void FillFrameInfo(PlOwner& owner, FrontBuffer& frame);
// The device's read result: > 0 a frame, 0 none yet, < 0 an error.
int PlbGrabFrame(PlOwner& owner, FrontBuffer& frame, uint32_t width, uint32_t height,
                 const PlRect* sensorRect, const std::atomic<uint8_t>* running);
// Read time-out in ms: none (0xFFFFFFFF) in trigger mode, else the longest
// exposure of the mode plus 3 s.
uint32_t GetGrabTimeout(const PlOwner& owner);

}  // namespace vandrel
