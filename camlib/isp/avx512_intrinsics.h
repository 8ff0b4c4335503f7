#pragma once
// The 512-bit intrinsics, for *_avx512.cpp files.
#if defined(__GNUC__) && !defined(__clang__)
// The 512-bit intrinsics of this compiler start many operations from an
// undefined register, which its flow analysis takes for a value read before
// it is set: the warning says nothing about the code that uses them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
