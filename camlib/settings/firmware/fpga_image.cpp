/*
 * Checks an FPGA programming image held in the caller's memory and answers questions about its
 * blocks, check value and component frames. Open is the single way in: it tests the stated length,
 * the lookup table and each block's range once, and the other methods index the bytes on the
 * strength of those tests. Block finds a table entry, ComponentFrames unpacks one count from the
 * counts block, and ComponentsFit adds such counts to see whether the frames start inside the
 * image. The bytes are not copied, so they must outlive the object and stay unchanged.
 */
#include "settings/firmware/fpga_image.h"

#include <cstring>

namespace vandrel {

using namespace fpgaimage;

namespace {

// The false result serves the bool callers; Open drops it with a comma operator and returns
// nullopt instead.
bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Does no bounds check: the caller must have shown that p[0..width-1] lies inside the image.
uint32_t LittleWord(const uint8_t* p, uint32_t width) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

uint16_t Crc16Kermit(const uint8_t* data, uint32_t length) {
    uint16_t crc = 0;
    for (uint32_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Works from the low bit up. For the single byte 0x01 the first step gives 0x8408, the
        // fifth 0x8C48, and the eighth ends at 0x1189.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return crc;
}

std::optional<FpgaImage> FpgaImage::Open(const uint8_t* image, uint32_t length, std::string* why) {
    if (!image || length < kHeaderBytes) return Fail(why, "shorter than its header"), std::nullopt;
    const uint32_t stated = LittleWord(image + kLengthOffset, 4);
    // The stated length, not the buffer's, becomes the limit for all later checks, so bytes after
    // it are ignored.
    if (stated < kHeaderBytes || stated > length)
        return Fail(why, "stated length outside the image"), std::nullopt;
    const uint32_t t = image[kTableOffsetByte];
    // With t at 0 the entry count's index t - 1 would wrap.
    if (t == 0) return Fail(why, "no lookup table"), std::nullopt;
    // The entry count lies just before the table, inside the stated image.
    if (t > stated) return Fail(why, "lookup table past the image"), std::nullopt;
    const uint32_t entries = image[t - 1];
    // With the table at 60 and 3 entries it ends at 60 + 9 * 3 = 87, so the stated length must be
    // at least 87.
    if (static_cast<uint64_t>(t) + uint64_t{kEntryBytes} * entries > stated)
        return Fail(why, "lookup table past the image"), std::nullopt;
    for (uint32_t e = 0; e < entries; ++e) {
        const uint8_t* entry = image + t + kEntryBytes * e;
        // Summed in 64 bits: an offset near the 32-bit limit plus a length would otherwise wrap to
        // a small number and pass.
        const uint64_t end = uint64_t{LittleWord(entry + 1, 4)} + LittleWord(entry + 5, 4);
        if (end > stated) return Fail(why, "block past the image"), std::nullopt;
    }
    return FpgaImage(image, stated);
}

uint32_t FpgaImage::Word(uint32_t offset, uint32_t width) const {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width && i < 4; ++i) {
        const uint64_t at = uint64_t{offset} + i;
        if (at < length_) v |= static_cast<uint32_t>(image_[at]) << (8 * i);
    }
    return v;
}

std::optional<FpgaBlock> FpgaImage::Block(uint8_t id) const {
    // Id 0 means the whole image and needs no table entry.
    if (id == 0) return FpgaBlock{0, length_};
    // No range tests here, because Open has already placed the count, the table and the blocks
    // inside length_.
    const uint32_t t = image_[kTableOffsetByte];
    const uint32_t entries = image_[t - 1];
    // If two entries share an id, the first one with a nonzero offset wins.
    for (uint32_t e = 0; e < entries; ++e) {
        const uint8_t* entry = image_ + t + kEntryBytes * e;
        // Offset 0 is the header's: no block of its own lies there.
        if (entry[0] == id && LittleWord(entry + 1, 4) != 0)
            return FpgaBlock{LittleWord(entry + 1, 4), LittleWord(entry + 5, 4)};
    }
    return std::nullopt;
}

bool FpgaImage::KnownKind() const {
    static const char* const kKinds[] = {"Acte", "Desi", "RTG4", "G4M-"};
    for (const char* kind : kKinds) {
        const auto* k = reinterpret_cast<const uint8_t*>(kind);
        // Setting the low bit on both sides makes neighbours equal: 'b' (0x62) and 'c' (0x63) both
        // become 0x63, so "Abte" passes as "Acte".
        if (image_[0] == k[0] && (image_[1] | 1) == (k[1] | 1) && image_[2] == k[2] &&
            image_[3] == k[3])
            return true;
    }
    return false;
}

bool FpgaImage::CheckValueHolds() const {
    // Open guarantees at least kHeaderBytes, so length_ - 2 cannot wrap.
    return Crc16Kermit(image_, length_ - 2) == Word(length_ - 2, 2);
}

bool FpgaImage::DeviceMatches(uint32_t deviceId) const {
    const uint32_t mask = Word(kDeviceMaskOffset, 4);
    return (deviceId & mask) == (Word(kDeviceIdOffset, 4) & mask);
}

std::optional<uint32_t> FpgaImage::ComponentFrames(uint32_t k) const {
    const std::optional<FpgaBlock> counts = Block(kCountsBlock);
    if (!counts || k == 0) return std::nullopt;
    // Counts are packed without padding. Component 2 takes bits 22 to 43, starting at bit 6 of
    // byte 2, so the block must hold at least 6 bytes for it.
    const uint64_t firstBit = uint64_t{k - 1} * kCountBits;
    if (firstBit + kCountBits > uint64_t{counts->length} * 8) return std::nullopt;
    uint32_t value = 0;
    for (uint32_t i = 0; i < kCountBits; ++i) {
        const uint64_t bit = firstBit + i;
        const uint8_t byte = image_[counts->offset + bit / 8];
        value |= static_cast<uint32_t>((byte >> (bit % 8)) & 1) << i;
    }
    return value;
}

bool FpgaImage::ComponentsFit(uint32_t first, uint32_t last, uint8_t dataBlock,
                              std::string* why) const {
    const std::optional<FpgaBlock> data = Block(dataBlock);
    if (!data) return Fail(why, "no data block");
    uint64_t frames = 0;
    // k is 64 bits wide so that the loop still ends when last is 0xFFFFFFFF. An empty range (first
    // 1, last 0) adds no frames and passes if the data block exists.
    for (uint64_t k = first; k <= last; ++k) {
        const std::optional<uint32_t> count = ComponentFrames(static_cast<uint32_t>(k));
        if (!count) return Fail(why, "component count missing");
        frames += *count;
    }
    // Tests where the last frame starts: 3 frames from offset 100 start at 100, 116 and 132, so
    // 132 must be below length_. The frames test comes first because frames - 1 would wrap at 0.
    if (frames && data->offset + (frames - 1) * kFrameBytes >= length_)
        return Fail(why, "frames past the image");
    return true;
}

}  // namespace vandrel
