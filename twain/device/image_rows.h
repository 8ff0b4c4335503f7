#pragma once
// The image copy's last touches on a bottom-up 24-bit image of `stride`-byte
// rows: turning the rows over for hosts that expect them top-down, and
// exchanging red and blue.
#include <cstdint>

#include "twain/protocol/twain_protocol.h"

namespace vandrel::twain {

void FlipRows(uint8_t* image, uint32_t stride, uint32_t height);
void SwapRedBlue(uint8_t* image, uint32_t stride, uint32_t width, uint32_t height);

// The host applications that take rows the other way up, known by the
// identity they open the source with.
bool HostWantsRowsFlipped(const TW_IDENTITY& application);

}  // namespace vandrel::twain
