#pragma once
// How many processors the system has online.
#include <cstdint>

namespace vandrel {

// At least 1 (processors_linux.cpp, processors_windows.cpp).
uint32_t OnlineProcessorCount();

}  // namespace vandrel
