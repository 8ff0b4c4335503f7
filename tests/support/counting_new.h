#pragma once
// Replaces this program's operator new and delete with forms that count the
// allocations made while counting is on, for tests that a frame path
// allocates nothing. The replacement is program-wide: include this header in
// exactly one file of a test program.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vandrel::test::allocations {

inline std::atomic<bool> counting{false};
inline std::atomic<uint64_t> count{0};

inline void CountOne() {
    if (counting.load(std::memory_order_relaxed)) count.fetch_add(1);
}

inline void* Counted(size_t n) {
    CountOne();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

inline void* CountedNoThrow(size_t n) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vandrel::test::allocations

void* operator new(size_t n) {
    return vandrel::test::allocations::Counted(n);
}
void* operator new[](size_t n) {
    return vandrel::test::allocations::Counted(n);
}
// The nothrow forms too, so that every form pairs with the deletes below.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return vandrel::test::allocations::CountedNoThrow(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return vandrel::test::allocations::CountedNoThrow(n);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
