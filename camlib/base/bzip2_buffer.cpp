/*
 * Wraps libbz2's one-shot calls and reduces their result codes to success or failure; targetLength
 * carries the capacity in and the byte count out.
 */
#include "base/bzip2_buffer.h"

#include <bzlib.h>

namespace vandrel {

// libbz2 takes non-const sources but does not write to them.
bool Bzip2Compress(const void* source, unsigned length, void* target, unsigned& targetLength,
                   int blockSize100k, int workFactor) {
    // The 0 is libbz2's verbosity and keeps it silent.
    return BZ2_bzBuffToBuffCompress(static_cast<char*>(target), &targetLength,
                                    const_cast<char*>(static_cast<const char*>(source)), length,
                                    blockSize100k, 0, workFactor) == BZ_OK;
}

bool Bzip2Decompress(const void* source, unsigned length, void* target, unsigned& targetLength) {
    // The zeros choose the faster decoder, which takes more memory, and no verbosity.
    return BZ2_bzBuffToBuffDecompress(static_cast<char*>(target), &targetLength,
                                      const_cast<char*>(static_cast<const char*>(source)), length,
                                      0, 0) == BZ_OK;
}

}  // namespace vandrel
