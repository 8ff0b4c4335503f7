/*
 * Turns a preset file into a list of 512-byte records and replaces the caller's list only once the
 * file has been accepted. The file is loaded whole, its first 16 bytes select the layout, and the
 * image is then either parsed here or passed to the converter for older layouts. The first step
 * that refuses ends the read with its result code. In the current layout the checksum is tested
 * before the identity, so a damaged file is reported as badly formed and not as another camera's.
 */
#include "win/preset_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "settings/model_name.h"
#include "settings/stored_presets.h"
#include "win/utf16.h"

namespace vandrel::win {
namespace {

constexpr size_t kSignatureBytes = 16;
constexpr size_t kIdentityOffset = kSignatureBytes;
// 16 + 128 = 144; with the 4 bytes of checksum after the records this makes the 148 bytes of
// kPresetFileFrameBytes.
constexpr size_t kRecordsOffset = kIdentityOffset + 2 * kPresetIdentityChars;
constexpr size_t kCrcBytes = 4;
// Shorter files carry no layout at all.
constexpr size_t kShortestImage = 84;
// Gain fields of a record that hold at most 1000; more reads as 0.
constexpr size_t kClampedFields[] = {346, 370};
constexpr uint16_t kClampedMaximum = 1000;

// The halves are file bytes 0 to 7 and 8 to 15, each read as a little-endian number. Several
// signatures may share a layout, as two do for 12.
struct Signature {
    uint64_t first, second;
    int layout;  // 0: the current one
};

// Tested in this order, the current layout last.
constexpr Signature kSignatures[] = {
    {0x496d5a1046df005e, 0x2d7400dc6e3ddba8, 1},  {0x45e2d235b510fc6a, 0x157f39ebe5e5e485, 2},
    {0x41002ca5f3ea2626, 0x577dca9a3305b488, 3},  {0x4bd8f63fdaa4ff31, 0x161409b3dd0a3f80, 4},
    {0x47534f0133a78603, 0xafb193b78279ff8c, 5},  {0x4e55d0f37b7df5c5, 0x88b2ee97adb874bb, 6},
    {0x4012517aae84a8cd, 0x2532a4cae7801285, 7},  {0x4d852d7c958dec2a, 0x5d45c1cb01b7b5b4, 8},
    {0x4d3863a4ffadeb38, 0xcb329d46bd1d1489, 9},  {0x4bf4db59e921124d, 0x5601af45833b7380, 10},
    {0x451c291b475e4fbf, 0xa8afad264fbcf38a, 11}, {0x4b4e1de1c64206b8, 0x4bc035f7d528249a, 12},
    {0x4a6f504ce62eb917, 0x5806cd6c22c123b9, 12}, {0x4e150d57261ceaf3, 0xd19c71138b83a1ab, 13},
    {0x43074c7b9288a062, 0x8cea8a485650c1ae, 0},
};

uint64_t GetU64(const uint8_t* at) {
    uint64_t value = 0;
    // Starts at the most significant byte, so the result depends on neither the host's byte order
    // nor the address's alignment.
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

uint32_t GetU32(const uint8_t* at) {
    // The top byte is widened before its shift, because 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3])
                                                                         << 24;
}

// Reads 16 bytes unchecked, so the caller tests the length first. The result points into the
// static table and stays valid.
const Signature* FindSignature(const uint8_t* image) {
    const uint64_t first = GetU64(image), second = GetU64(image + 8);
    for (const Signature& signature : kSignatures)
        if (signature.first == first && signature.second == second) return &signature;
    return nullptr;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or the result code that refuses it.
int ReadWholeFile(Files& files, const WCHAR* path, std::vector<uint8_t>& image) {
    // A null path ends like a file that cannot be opened. The pointer closes the file on every
    // return and skips the closer when it is null.
    const std::unique_ptr<std::FILE, FileCloser> file(path ? files.OpenBinaryRead(path) : nullptr);
    if (!file) return kPresetFileCannotOpen;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return kPresetFileBadFormat;
    // A failed ftell gives -1 and is refused together with the empty file. The upper limit is 148
    // + 512 x 4096 = 2097300 bytes, tested before any memory is taken.
    const long length = std::ftell(file.get());
    if (length <= 0 || static_cast<unsigned long>(length) > kPresetFileMaxBytes)
        return kPresetFileBadFormat;
    std::rewind(file.get());
    image.assign(static_cast<size_t>(length), 0);
    if (std::fread(image.data(), 1, image.size(), file.get()) != image.size())
        return kPresetFileBadFormat;
    return kPresetFileOk;
}

void ClampRecord(PresetFileRecord& record) {
    for (size_t offset : kClampedFields) {
        uint8_t* field = record.bytes + offset;
        // Little-endian, and reset instead of capped: E8 03 is 1000 and stays, E9 03 is 1001 and
        // becomes 0.
        if ((field[0] | field[1] << 8) > kClampedMaximum) field[0] = field[1] = 0;
    }
}

// The export writes a checksum word of 0 for an empty list; any other image
// carries the CRC-32 of all bytes before it.
bool ChecksumHolds(const std::vector<uint8_t>& image, size_t count) {
    // Cannot wrap around, as the caller has already refused images shorter than the frame.
    const size_t covered = image.size() - kCrcBytes;
    const uint32_t stored = GetU32(image.data() + covered);
    return stored == PresetCrc32(image.data(), covered) || (count == 0 && stored == 0);
}

// The current layout: length and checksum first, then whose camera it is.
int ReadCurrentImage(const std::vector<uint8_t>& image, const PresetIdentity& identity,
                     std::vector<PresetFileRecord>& records) {
    const size_t length = image.size();
    if (length < kPresetFileFrameBytes) return kPresetFileBadFormat;
    // The division drops a remainder, which the next test catches: 1172 bytes hold two records,
    // while 1173 also give a count of 2 but do not add up to the length again.
    const size_t count = (length - kPresetFileFrameBytes) / kPresetFileRecordBytes;
    if (kPresetFileFrameBytes + kPresetFileRecordBytes * count != length)
        return kPresetFileBadFormat;
    if (!ChecksumHolds(image, count)) return kPresetFileBadFormat;

    // Copied out because the image's bytes need not be aligned for WCHAR. The text may fill all 64
    // characters without a NUL.
    WCHAR stored[kPresetIdentityChars];
    std::memcpy(stored, image.data() + kIdentityOffset, sizeof stored);
    const int same =
        CompareModelName(PresetIdentityText(stored), PresetIdentityText(identity.text));
    // Only a negative comparison refuses the file, and its code is passed on unchanged.
    if (same < 0) return same;

    std::vector<PresetFileRecord> read(count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(read[i].bytes, image.data() + kRecordsOffset + i * kPresetFileRecordBytes,
                    kPresetFileRecordBytes);
        // Runs after the checksum test, which has to see the bytes as stored.
        ClampRecord(read[i]);
    }
    records.swap(read);
    return kPresetFileOk;
}

}  // namespace

// The length is tested before the character, so an array without a NUL is not read past its end.
std::string PresetIdentityText(const WCHAR* text) {
    size_t length = 0;
    while (length < kPresetIdentityChars && text[length] != 0) ++length;
    return NarrowUtf8(WideView(text, length));
}

int ReadPresetFile(Files& files, const WCHAR* path, const PresetIdentity& identity,
                   std::vector<PresetFileRecord>& records, const OlderPresetLayouts& older) {
    std::vector<uint8_t> image;
    const int read = ReadWholeFile(files, path, image);
    if (read != kPresetFileOk) return read;
    // Also guarantees the 16 bytes that FindSignature reads.
    if (image.size() < kShortestImage) return kPresetFileBadFormat;
    const Signature* signature = FindSignature(image.data());
    if (!signature) return kPresetFileBadFormat;
    if (signature->layout == 0) return ReadCurrentImage(image, identity, records);
    // A converter fills a list of its own, so a refused file leaves the caller's as it was.
    std::vector<PresetFileRecord> converted;
    const int result =
        older.Convert(signature->layout, image.data(), image.size(), identity, converted);
    if (result == kPresetFileOk) records.swap(converted);
    return result;
}

}  // namespace vandrel::win
