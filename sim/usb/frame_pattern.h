#pragma once
// Deterministic frame contents of the simulated cameras. Every byte of frame
// f at offset o is base(o) XOR Key(f): a test rebuilds any frame exactly, a
// block placed at the wrong offset or taken from the wrong frame shows, and
// producing a block costs no more than a copy.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

enum class PatternKind : uint8_t {
    kOffsetHash,  // every byte a hash of its offset: no two blocks alike
    kRamp,        // pixel (x, y) = x + y (16-bit pixels: (x + y) << 4, little-endian)
};

struct PatternSpec {
    PatternKind kind = PatternKind::kOffsetHash;
    uint32_t width = 0;         // kRamp: pixels per row (0: one row)
    uint8_t bytesPerPixel = 1;  // kRamp: 1 or 2

    bool operator==(const PatternSpec& o) const {
        return kind == o.kind && width == o.width && bytesPerPixel == o.bytesPerPixel;
    }
};

class VANDREL_USBSIM_API FramePattern {
  public:
    FramePattern(size_t frameLength, const PatternSpec& spec = {});

    size_t Length() const { return base_.size(); }
    const PatternSpec& Spec() const { return spec_; }
    // The byte that frame `frame` is XOR-ed with.
    static uint8_t Key(uint32_t frame);

    // Bytes [offset, offset + length) of frame `frame`; bytes beyond the frame are 0.
    void Render(uint32_t frame, size_t offset, uint8_t* out, size_t length) const;
    std::vector<uint8_t> Image(uint32_t frame) const;
    // The frame number modulo 256 of which `data` is the exact image, or -1.
    int Identify(const uint8_t* data, size_t length) const;

  private:
    PatternSpec spec_;
    std::vector<uint8_t> base_;
};

}  // namespace vandrel::usbsim
