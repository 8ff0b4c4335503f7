#pragma once
// Whole-buffer bzip2 (libbz2's buffer-to-buffer calls). The one place that
// includes bzlib.h, which on Windows brings the system headers with it.
#include <cstdint>

namespace vandrel {

// Compresses `length` bytes at `source` into `target`, which holds
// `targetLength` bytes; on success `targetLength` becomes the compressed
// length. Block size in units of 100 kB (1..9) and work factor as libbz2
// takes them. False when it fails or does not fit.
bool Bzip2Compress(const void* source, unsigned length, void* target, unsigned& targetLength,
                   int blockSize100k, int workFactor);

// Decompresses `length` bytes at `source` into `target` of `targetLength`
// bytes; on success `targetLength` becomes the bytes produced. False for a
// damaged stream or one that does not fit.
bool Bzip2Decompress(const void* source, unsigned length, void* target, unsigned& targetLength);

}  // namespace vandrel
