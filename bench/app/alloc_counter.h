#pragma once
// Counts heap allocations (malloc, calloc, realloc and so operator new)
// made while counting is on, across the whole program.
#include <cstdint>

namespace vandrel::bench {

void StartCountingAllocations();
// Counts only the calling thread's, where the program's other threads
// (the libraries' workers, timers) would blur a figure of one road.
void StartCountingAllocationsOnThisThread();
// The allocations since the start; counting stops.
uint64_t StopCountingAllocations();

}  // namespace vandrel::bench
