/*
 * Converts presets between the camera's records and those of a preset file, and builds a file's
 * whole image in memory. Both record forms hold a name followed by the same settings bytes, so a
 * conversion recodes the name and copies the settings unchanged to their other offset. PackPresets
 * writes the current layout, while StoredPresetLayouts decodes an older one into camera records
 * and passes these through ToFileRecord. The functions share no state beyond the layout constants.
 */
#include "dshow/shared/preset_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "settings/model_name.h"
#include "win/utf16.h"

namespace vandrel::pages {
namespace {

// The camera record's name field; its settings follow.
constexpr size_t kRecordNameBytes = 128;
// 376 - 128 = 248 bytes. After the 256-byte wide name they end at 504 of a file record's 512, and
// the last 8 stay zero.
constexpr size_t kSettingsBytes = kPresetRecordBytes - kRecordNameBytes;
static_assert(kFileNameBytes + kSettingsBytes <= win::kPresetFileRecordBytes, "fits");

constexpr uint64_t kSignatureFirst = 0x43074c7b9288a062, kSignatureSecond = 0x8cea8a485650c1ae;
constexpr size_t kIdentityOffset = 16;
constexpr size_t kRecordsOffset = kIdentityOffset + sizeof(win::PresetIdentity);
// The model name after the signature of an older layout: 32 bytes, 64 in
// the last one before the current.
constexpr int kLongNameLayout = 13;

// Written byte by byte, lowest first, so the image is the same whatever the machine's byte order.
void PutU64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

win::WideString PresetRecordName(const PresetRecord& record) {
    const char* name = reinterpret_cast<const char*>(record.bytes);
    // The length is bounded because a record's name may fill all 128 bytes without a terminator.
    return win::WidenUtf8(std::string_view(name, strnlen(name, kRecordNameBytes)));
}

std::string PresetNameUtf8(win::WideView name) {
    std::string narrow = win::NarrowUtf8(name);
    const size_t room = kRecordNameBytes - 1;
    if (narrow.size() <= room) return narrow;
    // Steps back over UTF-8 continuation bytes to the start of a character. If a three-byte
    // character occupies bytes 126 to 128, the cut moves from 127 to 126 and the whole character
    // goes.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(narrow[cut]) & 0xC0) == 0x80) --cut;
    narrow.resize(cut);
    return narrow;
}

void SetPresetRecordName(PresetRecord& record, win::WideView name) {
    const std::string narrow = PresetNameUtf8(name);
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminator, since at most 127 bytes are copied.
    std::memset(record.bytes, 0, kRecordNameBytes);
    std::memcpy(record.bytes, narrow.data(), narrow.size());
}

win::PresetFileRecord ToFileRecord(const PresetRecord& record) {
    win::PresetFileRecord file{};
    win::WideString name = PresetRecordName(record);
    // An unterminated field of 128 ASCII bytes widens to 128 characters; keeping 127 leaves the
    // zeroed last one as terminator.
    name.resize(std::min(name.size(), kPresetNameChars - 1));
    std::memcpy(file.bytes, name.data(), name.size() * sizeof(win::WCHAR));
    std::memcpy(file.bytes + kFileNameBytes, record.bytes + kRecordNameBytes, kSettingsBytes);
    return file;
}

PresetRecord FromFileRecord(const win::PresetFileRecord& file) {
    PresetRecord record{};
    win::WCHAR name[kPresetNameChars];
    // Copied out first, as the record is a byte array and need not be aligned for wide characters.
    std::memcpy(name, file.bytes, sizeof name);
    size_t length = 0;
    while (length < kPresetNameChars - 1 && name[length] != 0) ++length;
    SetPresetRecordName(record, win::WideView(name, length));
    std::memcpy(record.bytes + kRecordNameBytes, file.bytes + kFileNameBytes, kSettingsBytes);
    return record;
}

std::vector<PresetRecord> FromFileRecords(const std::vector<win::PresetFileRecord>& records) {
    std::vector<PresetRecord> table;
    table.reserve(records.size());
    for (const win::PresetFileRecord& record : records) table.push_back(FromFileRecord(record));
    return table;
}

win::PresetIdentity PresetIdentityOf(const char* tableName) {
    win::PresetIdentity identity{};
    const char* name = tableName ? tableName : "";
    const win::WideString wide =
        win::WidenUtf8(std::string_view(name, strnlen(name, kModelKeyBytes)));
    // The last character stays zero from the initialisation, so the text is always terminated.
    const size_t length = std::min(wide.size(), win::kPresetIdentityChars - 1);
    std::memcpy(identity.text, wide.data(), length * sizeof(win::WCHAR));
    return identity;
}

std::optional<std::vector<uint8_t>> PackPresets(const std::vector<PresetRecord>& records,
                                                const win::PresetIdentity& identity) {
    try {
        // The frame size must cover the signature, the identity and the checksum, as the writes
        // below check no bounds.
        std::vector<uint8_t> image(
            win::kPresetFileFrameBytes + win::kPresetFileRecordBytes * records.size(), 0);
        PutU64(image.data(), kSignatureFirst);
        PutU64(image.data() + 8, kSignatureSecond);
        std::memcpy(image.data() + kIdentityOffset, identity.text, sizeof identity.text);
        uint8_t* at = image.data() + kRecordsOffset;
        for (const PresetRecord& record : records) {
            const win::PresetFileRecord file = ToFileRecord(record);
            std::memcpy(at, file.bytes, sizeof file.bytes);
            at += sizeof file.bytes;
        }
        // At this point `at` is just past the last record, so the checksum covers everything
        // before its own four bytes.
        PutU32(at, PresetCrc32(image.data(), static_cast<size_t>(at - image.data())));
        return image;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

int StoredPresetLayouts::Convert(int layout, const uint8_t* image, size_t length,
                                 const win::PresetIdentity& identity,
                                 std::vector<win::PresetFileRecord>& records) const {
    const size_t nameBytes = layout >= kLongNameLayout ? 64 : 32;
    // Must come before the name is scanned, which may read the full width of the field.
    if (length < kIdentityOffset + nameBytes) return win::kPresetFileBadFormat;
    const char* field = reinterpret_cast<const char*>(image + kIdentityOffset);
    const size_t nameLength = strnlen(field, nameBytes);
    // No terminator within the field: the name cannot be delimited, so the image is rejected.
    if (nameLength == nameBytes) return win::kPresetFileBadFormat;
    const std::string camera = win::PresetIdentityText(identity.text);
    const int same = CompareModelName(std::string(field, nameLength), camera);
    // A negative comparison result is passed on as it is, so the caller can tell a mismatch from a
    // bad format.
    if (same < 0) return same;

    std::vector<PresetRecord> decoded;
    if (!DecodePresets(std::vector<uint8_t>(image, image + length), camera.c_str(), decoded))
        return win::kPresetFileBadFormat;
    // The caller's list is replaced only after decoding has succeeded; every earlier return leaves
    // it untouched.
    records.clear();
    for (const PresetRecord& record : decoded) records.push_back(ToFileRecord(record));
    return win::kPresetFileOk;
}

}  // namespace vandrel::pages
