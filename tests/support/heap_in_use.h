#pragma once
// Bytes the C allocator has handed out and not got back, over every arena
// (each thread allocates from an arena of its own) and the chunks it mapped
// on their own, for tests that memory stays flat while threads come and go.
// Chunks a live thread keeps in its cache count as in use: a few kilobytes.
#include <cstddef>

namespace vandrel::test {

// 0 where the allocator cannot tell (sanitizer builds replace it).
size_t HeapInUse();

}  // namespace vandrel::test
