/*
 * Turns stored preset blobs into current records and packs records back into one blob. Reading
 * picks a layout by the blob's leading tag, checks lengths, name and CRC, then rebuilds each
 * record from that layout's move list and fill rule. Writing knows the current layout alone, so
 * presets read from an older blob go back in the new form. Both directions depend on the same
 * layout table, and the output list is replaced only after every check has passed.
 */
#include "settings/stored_presets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "settings/hex_blob.h"
#include "settings/implcfg.h"
#include "settings/model_name.h"

namespace vandrel {
namespace {

constexpr size_t kTagBytes = 16;
// The shortest header, 48 bytes, plus the CRC. A blob of this size also holds the 16 tag bytes
// that LayoutOf reads without knowing the length.
constexpr size_t kMinBlobBytes = 52;
constexpr size_t kCrcBytes = 4;

// Bytes [src, src + len) of a stored record go to [dst, dst + len) of the new one.
struct Move {
    uint16_t dst, src, len;
};

// What a layout needs beyond its moves.
enum Fill : uint8_t {
    kFillNone,
    kFillDefaults,   // R[270] = 1, R[309] = 1, R[272] = 5, R[324] = 350000, R[328] = 500
    kFillSwitches,   // R[270] = 1, R[272] = 5
    kFillClampGains  // the current layout: a u16 at 218 or 242 above 1000 becomes 0
};

// One stored format. Table order matters for the last entry, which PackPresets takes as the
// current layout; its record size must equal kPresetRecordBytes.
struct Layout {
    uint8_t tag[kTagBytes];
    // 48 is the 16-byte tag and a 32-byte name, 80 the same tag and a 64-byte name.
    uint16_t header;  // tag and name
    uint16_t record;
    Fill fill;
    std::array<Move, 11> moves;  // a zero length ends the list
};

// clang-format off
const Layout kLayouts[] = {
    {{0x5e,0x00,0xdf,0x46,0x10,0x5a,0x6d,0x49,0xa8,0xdb,0x3d,0x6e,0xdc,0x00,0x74,0x2d}, 48, 248,
     kFillDefaults, {{{0, 0, 240}, {304, 240, 3}}}},
    {{0x6a,0xfc,0x10,0xb5,0x35,0xd2,0xe2,0x45,0x85,0xe4,0xe5,0xe5,0xeb,0x39,0x7f,0x15}, 48, 256,
     kFillDefaults, {{{0, 0, 248}, {304, 248, 3}}}},
    {{0x26,0x26,0xea,0xf3,0xa5,0x2c,0x00,0x41,0x88,0xb4,0x05,0x33,0x9a,0xca,0x7d,0x57}, 48, 264,
     kFillDefaults, {{{0, 0, 248}, {304, 248, 5}, {312, 256, 4}}}},
    {{0x31,0xff,0xa4,0xda,0x3f,0xf6,0xd8,0x4b,0x80,0x3f,0x0a,0xdd,0xb3,0x09,0x14,0x16}, 48, 272,
     kFillDefaults, {{{0, 0, 248}, {304, 248, 5}, {312, 256, 4}, {316, 260, 4}, {320, 264, 4}}}},
    {{0x03,0x86,0xa7,0x33,0x01,0x4f,0x53,0x47,0x8c,0xff,0x79,0x82,0xb7,0x93,0xb1,0xaf}, 48, 272,
     kFillDefaults, {{{0, 0, 248}, {304, 248, 5}, {312, 256, 4}, {316, 260, 4}, {320, 264, 4},
                      {310, 254, 2}}}},
    {{0xc5,0xf5,0x7d,0x7b,0xf3,0xd0,0x55,0x4e,0xbb,0x74,0xb8,0xad,0x97,0xee,0xb2,0x88}, 48, 288,
     kFillDefaults, {{{0, 0, 264}, {304, 264, 5}, {310, 270, 2}, {312, 272, 4}, {316, 276, 4},
                      {320, 280, 4}}}},
    {{0xcd,0xa8,0x84,0xae,0x7a,0x51,0x12,0x40,0x85,0x12,0x80,0xe7,0xca,0xa4,0x32,0x25}, 48, 304,
     kFillSwitches, {{{0, 0, 272}, {304, 272, 6}, {310, 278, 2}, {312, 280, 20}}}},
    {{0x2a,0xec,0x8d,0x95,0x7c,0x2d,0x85,0x4d,0xb4,0xb5,0xb7,0x01,0xcb,0xc1,0x45,0x5d}, 48, 304,
     kFillSwitches, {{{0, 0, 272}, {304, 272, 6}, {310, 278, 2}, {312, 280, 20}}}},
    {{0x38,0xeb,0xad,0xff,0xa4,0x63,0x38,0x4d,0x89,0x14,0x1d,0xbd,0x46,0x9d,0x32,0xcb}, 48, 312,
     kFillSwitches, {{{0, 0, 280}, {304, 280, 6}, {310, 286, 2}, {312, 288, 20}}}},
    {{0x4d,0x12,0x21,0xe9,0x59,0xdb,0xf4,0x4b,0x80,0x73,0x3b,0x83,0x45,0xaf,0x01,0x56}, 48, 320,
     kFillSwitches, {{{0, 0, 280}, {304, 280, 6}, {310, 286, 2}, {312, 288, 20}, {337, 313, 1}}}},
    {{0xbf,0x4f,0x5e,0x47,0x1b,0x29,0x1c,0x45,0x8a,0xf3,0xbc,0x4f,0x26,0xad,0xaf,0xa8}, 48, 320,
     kFillNone, {{{0, 0, 320}}}},
    {{0xb8,0x06,0x42,0xc6,0xe1,0x1d,0x4e,0x4b,0x9a,0x24,0x28,0xd5,0xf7,0x35,0xc0,0x4b}, 48, 328,
     kFillNone, {{{0, 0, 328}}}},
    {{0x17,0xb9,0x2e,0xe6,0x4c,0x50,0x6f,0x4a,0xb9,0x23,0xc1,0x22,0x6c,0xcd,0x06,0x58}, 48, 328,
     kFillNone, {{{0, 0, 328}}}},
    {{0xf3,0xea,0x1c,0x26,0x57,0x0d,0x15,0x4e,0xab,0xa1,0x83,0x8b,0x13,0x71,0x9c,0xd1}, 80, 344,
     kFillNone, {{{0, 0, 280}, {304, 280, 6}, {310, 286, 2}, {312, 288, 24}, {336, 312, 4},
                  {340, 316, 2}, {342, 318, 5}, {348, 324, 2}, {350, 326, 2}, {352, 328, 2},
                  {354, 330, 1}}}},
    {{0x62,0xa0,0x88,0x92,0x7b,0x4c,0x07,0x43,0xae,0xc1,0x50,0x56,0x48,0x8a,0xea,0x8c}, 80, 376,
     kFillClampGains, {{{0, 0, 376}}}},
};
// clang-format on

void PutU32(uint8_t* at, uint32_t value) {
    // Low byte first whatever the host's byte order: 350000 is 0x00055730 and is stored as 30 57
    // 05 00.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void ClampGain(uint8_t* at) {
    // 1000 itself is kept; 1001 becomes 0, not 1000.
    if (GetU16(at) > 1000) at[0] = at[1] = 0;
}

void ApplyFill(Fill fill, uint8_t* r) {
    switch (fill) {
        case kFillDefaults:
            r[309] = 1;
            PutU32(r + 324, 350000);
            PutU32(r + 328, 500);
            // The defaults include both switches, so bytes 270 and 272 to 275 are set in one
            // place.
            [[fallthrough]];
        case kFillSwitches:
            r[270] = 1;
            PutU32(r + 272, 5);
            break;
        case kFillClampGains:
            ClampGain(r + 218);
            ClampGain(r + 242);
            break;
        case kFillNone:
            break;
    }
}

void Convert(const Layout& layout, const uint8_t* stored, PresetRecord& record) {
    // Bytes that neither a move nor the fill reaches must read as zero, such as 240 to 269 for the
    // 248-byte layout.
    std::memset(record.bytes, 0, sizeof record.bytes);
    for (const Move& m : layout.moves) {
        // A list that uses all 11 moves, as the 344-byte layout does, has no zero entry and ends
        // with the array.
        if (m.len == 0) break;
        std::memcpy(record.bytes + m.dst, stored + m.src, m.len);
    }
    // The fill comes last because it works on copied data: in the 312-byte layout the first move
    // has already brought over bytes 270 and 272 to 275, which the fill overrides, and the gain
    // check needs the copied values.
    ApplyFill(layout.fill, record.bytes);
}

const Layout* LayoutOf(const uint8_t* tag) {
    for (const Layout& layout : kLayouts)
        if (std::memcmp(layout.tag, tag, kTagBytes) == 0) return &layout;
    return nullptr;
}

// The stored name must end within its field.
bool NameMatches(const uint8_t* field, size_t fieldBytes, const char* modelKey) {
    const void* end = std::memchr(field, 0, fieldBytes);
    if (!end) return false;
    const std::string stored(reinterpret_cast<const char*>(field),
                             static_cast<const uint8_t*>(end) - field);
    // A null key compares as an empty name.
    return CompareModelName(stored, modelKey ? modelKey : "") == 0;
}

uint32_t ReadCrc(const uint8_t* at) {
    // Each byte is widened first, since shifting a promoted int left by 24 could reach the sign
    // bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

void BuildModelKey(const char* modelName, bool rgbGain, char (&key)[kModelKeyBytes]) {
    std::memset(key, 0, sizeof key);
    const size_t suffix = sizeof kRgbGainSuffix - 1;
    // The name gets 63 bytes, or 57 with the suffix: a 60-character name in RGB mode keeps 57, the
    // suffix takes 6, and the zeroed last byte ends the string.
    const size_t room = kModelKeyBytes - 1 - (rgbGain ? suffix : 0);
    const size_t length = modelName ? strnlen(modelName, room) : 0;
    if (length) std::memcpy(key, modelName, length);
    if (rgbGain) std::memcpy(key + length, kRgbGainSuffix, suffix);
}

uint32_t PresetCrc32(const uint8_t* data, size_t length) {
    // The table is built once, on the first call; C++ makes the initialisation of a local static
    // thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    // Empty input gives 0, since the two inversions cancel.
    return crc ^ 0xFFFFFFFFu;
}

bool DecodePresets(const std::vector<uint8_t>& blob, const char* modelKey,
                   std::vector<PresetRecord>& out) {
    if (blob.size() < kMinBlobBytes) return false;
    const Layout* layout = LayoutOf(blob.data());
    if (!layout) return false;
    // The name field runs from the tag to the header's end; a short blob of
    // a long-header layout is refused before any arithmetic on its length.
    if (blob.size() < layout->header + kCrcBytes) return false;
    if (!NameMatches(blob.data() + kTagBytes, layout->header - kTagBytes, modelKey)) return false;
    // Two current records make 80 + 752 + 4 = 836 bytes, so body is 752 and count 2. A body of 0
    // passes too and yields an empty list with a true result.
    const size_t body = blob.size() - layout->header - kCrcBytes;
    if (body % layout->record != 0) return false;
    const size_t count = body / layout->record;
    const size_t crcAt = blob.size() - kCrcBytes;
    // The CRC covers tag, name and records, all but its own four bytes.
    if (ReadCrc(blob.data() + crcAt) != PresetCrc32(blob.data(), crcAt)) return false;

    // Conversion fills a local list, so the caller's list keeps its content even if this
    // allocation throws.
    std::vector<PresetRecord> records(count);
    const uint8_t* stored = blob.data() + layout->header;
    for (size_t i = 0; i < count; ++i) Convert(*layout, stored + i * layout->record, records[i]);
    out = std::move(records);
    return true;
}

std::vector<uint8_t> PackPresets(const std::vector<PresetRecord>& records, const char* modelKey) {
    if (records.empty()) return {};
    const Layout& current = kLayouts[std::size(kLayouts) - 1];
    // Zero filling also terminates the name, as at most 63 of its 64 bytes are copied over.
    std::vector<uint8_t> blob(current.header + records.size() * kPresetRecordBytes + kCrcBytes, 0);
    std::memcpy(blob.data(), current.tag, kTagBytes);
    if (modelKey)
        std::memcpy(blob.data() + kTagBytes, modelKey, strnlen(modelKey, kModelKeyBytes - 1));
    uint8_t* at = blob.data() + current.header;
    for (const PresetRecord& r : records) {
        std::memcpy(at, r.bytes, kPresetRecordBytes);
        at += kPresetRecordBytes;
    }
    // The write position now stands just past the last record, so its distance from the start is
    // the length to check.
    PutU32(at, PresetCrc32(blob.data(), static_cast<size_t>(at - blob.data())));
    return blob;
}

void LoadPresets(const Implcfg& cfg, const char* modelKey, std::vector<PresetRecord>& out) {
    if (!cfg.hasTree()) return;
    const bool rgb = !cfg.temptint;
    try {
        const std::vector<uint8_t> blob = GetHexBlob(cfg, rgb ? kPresetKeyRgb : kPresetKey);
        // The result can be ignored: a refused blob, an empty one included, leaves the caller's
        // list untouched.
        DecodePresets(blob, modelKey, out);
    } catch (const std::exception&) {
        // A tree that cannot be read counts as a missing key.
    }
}

}  // namespace vandrel
