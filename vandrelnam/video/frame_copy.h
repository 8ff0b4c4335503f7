#pragma once
// The copy of a caller's frame into a writer's slot.
#include <cstddef>
#include <cstdint>

namespace vandrelnam {

// Copies `bytes` from `from` to `to` (any alignment, no overlap) with stores
// that bypass the cache where the processor has them: the slot is read next
// by the writer's thread, after several more frames' worth of memory has
// passed, so reading each line in before overwriting it only costs memory
// bandwidth the writer needs.
void CopyToSlot(uint8_t* to, const uint8_t* from, size_t bytes);

}  // namespace vandrelnam
