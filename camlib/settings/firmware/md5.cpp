/*
 * Computes an MD5 digest in one call over a complete buffer. Md5 feeds each full 64-byte block to
 * State::Block, then builds the padded tail on the stack and feeds that too. State carries four
 * running words from block to block, so blocks must go in file order, and the digest is those
 * words written out low byte first.
 */
#include "settings/firmware/md5.h"

#include <cstring>

namespace vandrel {
namespace {

// Per-round shift amounts and the sine table of RFC 1321.
constexpr uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since a shift by 32 is undefined; the entries of kShift run from 4 to 23.
uint32_t RotateLeft(uint32_t x, uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

// The initial values are the standard MD5 start, so a State serves one message and a new digest
// needs a new State.
struct State {
    uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

    void Block(const uint8_t* p) {
        uint32_t m[16];
        // Message words are little endian whatever the host's byte order. The top byte is widened
        // to unsigned before its shift, because as an int it could run into the sign bit.
        for (int i = 0; i < 16; ++i)
            m[i] = p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) |
                   (static_cast<uint32_t>(p[4 * i + 3]) << 24);
        // The steps work on copies; the old a to d must survive until they are added in after the
        // loop.
        uint32_t A = a, B = b, C = c, D = d;
        // Four groups of 16 steps. Each group has its own mixing function f and its own order g
        // through the message words: step 16 takes word 81 % 16 = 1, step 17 word 6, step 32 word
        // 5 and step 48 word 0.
        for (uint32_t i = 0; i < 64; ++i) {
            uint32_t f, g;
            if (i < 16) {
                // Bitwise choice: where B has a 1 the bit comes from C, elsewhere from D. The
                // second group does the same with D choosing between B and C.
                f = (B & C) | (~B & D);
                g = i;
            } else if (i < 32) {
                f = (D & B) | (~D & C);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = B ^ C ^ D;
                g = (3 * i + 5) % 16;
            } else {
                f = C ^ (B | ~D);
                g = (7 * i) % 16;
            }
            // The words rotate by one place. D is saved first because A needs its old value, and B
            // is computed before A is replaced because the sum uses the old A.
            const uint32_t next = D;
            D = C;
            C = B;
            B = B + RotateLeft(A + f + kSine[i] + m[g], kShift[i]);
            A = next;
        }
        // Adding the block's result to the previous state, modulo 2^32, chains this block to those
        // before it.
        a += A;
        b += B;
        c += C;
        d += D;
    }
};

void PutLittle(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Md5Digest Md5(const uint8_t* data, size_t length) {
    State state;
    size_t done = 0;
    // done never exceeds length, so the subtraction cannot wrap. A length of 150 takes blocks at 0
    // and 64 and leaves 22 bytes.
    for (; length - done >= 64; done += 64) state.Block(data + done);

    // The tail, the 0x80 marker, zeros and the bit length in one or two blocks.
    uint8_t tail[128] = {};
    const size_t rest = length - done;
    // Skipped when nothing is left, so an empty input with a null pointer never reaches memcpy.
    if (rest) std::memcpy(tail, data + done, rest);
    tail[rest] = 0x80;
    // The marker and the 8-byte bit length need 9 bytes. A rest of 55 just fills one block; a rest
    // of 56 needs a second.
    const size_t tailBlocks = rest < 56 ? 1 : 2;
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailBlocks * 64 - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t i = 0; i < tailBlocks; ++i) state.Block(tail + 64 * i);

    Md5Digest digest;
    PutLittle(&digest[0], state.a);
    PutLittle(&digest[4], state.b);
    PutLittle(&digest[8], state.c);
    PutLittle(&digest[12], state.d);
    return digest;
}

}  // namespace vandrel
