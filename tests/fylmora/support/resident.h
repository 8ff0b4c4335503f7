#pragma once
// The memory a soak watches: the resident size of this process.
#include <cstddef>

namespace fylmora::testkit {

// Bytes of this process in memory now (from /proc/self/statm); 0 when unknown.
size_t residentBytes();

}  // namespace fylmora::testkit
