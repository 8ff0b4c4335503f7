/*
 * Builds one base image when a pattern is constructed and derives each frame from it by XOR-ing a
 * single per-frame byte over the whole image. Render and Image apply that byte, while Identify
 * extracts it from a buffer to recover the frame number. Nothing changes after construction, so
 * the const methods share no mutable state.
 */
#include "sim/usb/frame_pattern.h"

#include <algorithm>
#include <cstring>

namespace vandrel::usbsim {
namespace {

uint8_t OffsetHash(uint32_t offset) {
    uint32_t h = offset * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    return static_cast<uint8_t>(h >> 24);
}

}  // namespace

FramePattern::FramePattern(size_t frameLength, const PatternSpec& spec)
    : spec_(spec), base_(frameLength) {
    if (spec.kind == PatternKind::kOffsetHash) {
        for (size_t o = 0; o < frameLength; ++o) base_[o] = OffsetHash(static_cast<uint32_t>(o));
        return;
    }
    const size_t bpp = spec.bytesPerPixel == 2 ? 2 : 1;
    const size_t rowBytes = spec.width ? spec.width * bpp : frameLength;
    // With two-byte pixels and an odd frame length, the last byte is never written and keeps its
    // initial 0.
    for (size_t o = 0; o + bpp <= frameLength; o += bpp) {
        const size_t y = rowBytes ? o / rowBytes : 0;
        const size_t x = rowBytes ? (o % rowBytes) / bpp : 0;
        const size_t value = x + y;
        if (bpp == 1) {
            base_[o] = static_cast<uint8_t>(value);
        } else {
            // For x + y = 300 the value is 4800 (0x12C0), stored as C0 12; from x + y = 4096 on,
            // the cast drops the high bits and the ramp restarts at 0.
            const auto v = static_cast<uint16_t>(value << 4);
            base_[o] = static_cast<uint8_t>(v & 0xFF);
            base_[o + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

uint8_t FramePattern::Key(uint32_t frame) {
    // 0x9D is odd, so the key tells the frame number modulo 256.
    return static_cast<uint8_t>(frame * 0x9Du + 0x5Bu);
}

void FramePattern::Render(uint32_t frame, size_t offset, uint8_t* out, size_t length) const {
    const size_t available = offset < base_.size() ? std::min(length, base_.size() - offset) : 0;
    const uint8_t key = Key(frame);
    // The multiplication repeats the key in all eight bytes, so the word-wise XOR gives the same
    // result in either byte order.
    const uint64_t key64 = 0x0101010101010101ull * key;
    const uint8_t* src = base_.data() + (available ? offset : 0);
    size_t i = 0;
    for (; i + 8 <= available; i += 8) {
        uint64_t word;
        std::memcpy(&word, src + i, 8);
        word ^= key64;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < available; ++i) out[i] = src[i] ^ key;
    if (available < length) std::memset(out + available, 0, length - available);
}

std::vector<uint8_t> FramePattern::Image(uint32_t frame) const {
    std::vector<uint8_t> image(base_.size());
    Render(frame, 0, image.data(), image.size());
    return image;
}

int FramePattern::Identify(const uint8_t* data, size_t length) const {
    if (length != base_.size()) return -1;
    if (length == 0) return 0;
    // The first byte fixes the only possible key, and each later byte must agree with it.
    const uint8_t key = data[0] ^ base_[0];
    for (size_t i = 0; i < length; ++i)
        if ((data[i] ^ base_[i]) != key) return -1;
    for (uint32_t f = 0; f < 256; ++f)
        if (Key(f) == key) return static_cast<int>(f);
    return -1;
}

}  // namespace vandrel::usbsim
