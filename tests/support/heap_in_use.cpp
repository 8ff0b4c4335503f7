#include "support/heap_in_use.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANDREL_TEST_OWN_ALLOCATOR 1
#endif

namespace vandrel::test {

#ifdef VANDREL_TEST_OWN_ALLOCATOR

size_t HeapInUse() {
    return 0;
}

#else

namespace {

// The number in `size="…"` of the last element of the report that starts
// with `tag` (the last ones are the totals over every arena); 0 if none.
size_t LastSize(const char* report, const char* tag) {
    const char* last = nullptr;
    for (const char* p = std::strstr(report, tag); p; p = std::strstr(p + 1, tag)) last = p;
    if (!last) return 0;
    const char* size = std::strstr(last, "size=\"");
    return size ? std::strtoull(size + 6, nullptr, 10) : 0;
}

}  // namespace

size_t HeapInUse() {
    char* report = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&report, &length);
    if (!out) return 0;
    const bool written = malloc_info(0, out) == 0;
    std::fclose(out);
    size_t inUse = 0;
    if (written && report) {
        // Memory taken from the system, less what lies free in the arenas'
        // bins, plus the chunks mapped on their own.
        const size_t system = LastSize(report, "<system type=\"current\"");
        const size_t free =
            LastSize(report, "<total type=\"fast\"") + LastSize(report, "<total type=\"rest\"");
        inUse = (system > free ? system - free : 0) + LastSize(report, "<total type=\"mmap\"");
    }
    std::free(report);
    return inUse;
}

#endif

}  // namespace vandrel::test
