// The program's malloc, calloc and realloc are these: they count while
// counting is on and hand every request to the C library's own allocator.
#include "alloc_counter.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
// The one thread counted, when counting is for one thread.
std::atomic<bool> g_oneThread{false};
std::atomic<pthread_t> g_thread{};

void count() {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    if (g_oneThread.load(std::memory_order_relaxed) &&
        !pthread_equal(pthread_self(), g_thread.load(std::memory_order_relaxed)))
        return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(size_t count_, size_t size) {
    count();
    return __libc_calloc(count_, size);
}
void* realloc(void* pointer, size_t size) {
    count();
    return __libc_realloc(pointer, size);
}
}

namespace vandrel::bench {

void StartCountingAllocations() {
    g_allocations = 0;
    g_oneThread = false;
    g_counting = true;
}

void StartCountingAllocationsOnThisThread() {
    g_allocations = 0;
    g_thread = pthread_self();
    g_oneThread = true;
    g_counting = true;
}

uint64_t StopCountingAllocations() {
    g_counting = false;
    return g_allocations.load();
}

}  // namespace vandrel::bench
