#pragma once
// The FPGA programming image, as the FPGA vendor's tools write it (little
// endian, read by position): a header with the image kind, the image length,
// the expected device id and its mask and the component counts; a lookup
// table of blocks {id u8, offset u32, length u32} whose offset lies in byte
// 24 and whose entry count in the byte before the table; block 5 holds the
// frame counts of the components (22 bits each), blocks 8 and 9 the frames,
// blocks 6 and 7 the unlock keys. The last two bytes of the image hold its
// check value (CRC-16/KERMIT over the rest).
//
// Every position the image names is checked against the image before a
// programmer uses it: a damaged image is refused, never read past its end.
#include <cstdint>
#include <optional>
#include <string>

namespace vandrel {

namespace fpgaimage {
constexpr uint32_t kTableOffsetByte = 24;
constexpr uint32_t kLengthOffset = 25;
constexpr uint32_t kDeviceIdOffset = 37;
constexpr uint32_t kDeviceMaskOffset = 41;
constexpr uint32_t kFirstComponentOffset = 53;
constexpr uint32_t kComponentCountOffset = 55;
constexpr uint32_t kLastComponentOffset = 57;
constexpr uint32_t kHeaderBytes = 59;  // the fields above
constexpr uint32_t kEntryBytes = 9;
constexpr uint8_t kCountsBlock = 5;
constexpr uint8_t kKeyBlockA = 6;
constexpr uint8_t kKeyBlockB = 7;
constexpr uint8_t kDataBlock = 8;           // programming of the whole image
constexpr uint8_t kComponentDataBlock = 9;  // programming of a component range
constexpr uint32_t kCountBits = 22;
constexpr uint32_t kFrameBytes = 16;
}  // namespace fpgaimage

// CRC-16/KERMIT: reflected polynomial 0x8408, initial 0, no final inversion.
uint16_t Crc16Kermit(const uint8_t* data, uint32_t length);

struct FpgaBlock {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// A programming image checked for its structure: header fields, table and
// blocks inside the image. The image's bytes stay the caller's.
class FpgaImage {
  public:
    // The checked image, or nothing (with the reason in `why`).
    static std::optional<FpgaImage> Open(const uint8_t* image, uint32_t length,
                                         std::string* why = nullptr);

    const uint8_t* Data() const { return image_; }
    // The image length the header states (never more than the real length).
    uint32_t Length() const { return length_; }
    // Little-endian value of `width` (1..4) bytes at `offset`; bytes past the
    // image end count as 0.
    uint32_t Word(uint32_t offset, uint32_t width) const;
    std::optional<FpgaBlock> Block(uint8_t id) const;

    // The kind tag is one of the programmer's ("Acte", "Desi", "RTG4",
    // "G4M-"; the low bit of the second byte is not compared).
    bool KnownKind() const;
    // The stored check value equals the one computed over the image.
    bool CheckValueHolds() const;
    // (id AND mask) equals (expected id AND mask).
    bool DeviceMatches(uint32_t deviceId) const;

    // The frame count of component k (from 1), or nothing when block 5 is
    // missing or too short for it.
    std::optional<uint32_t> ComponentFrames(uint32_t k) const;
    // Whether components first..last can be programmed from data block
    // `dataBlock`: block 5 holds their counts, the data block exists and every
    // frame starts inside the image (only the last may be short).
    bool ComponentsFit(uint32_t first, uint32_t last, uint8_t dataBlock,
                       std::string* why = nullptr) const;

  private:
    FpgaImage(const uint8_t* image, uint32_t length) : image_(image), length_(length) {}

    const uint8_t* image_;
    uint32_t length_;
};

}  // namespace vandrel
