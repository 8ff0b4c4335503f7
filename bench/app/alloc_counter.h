#pragma once
// Counts heap allocations (malloc, calloc, realloc and so operator new)
// made while counting is on, across the whole program.
#include <cstdint>

namespace vandrel::bench {

void StartCountingAllocations();
// The allocations since the start; counting stops.
uint64_t StopCountingAllocations();

}  // namespace vandrel::bench
