#pragma once
// The plug-ins' import of a preset file: the camera's preset image as the
// export wrote it (signature, camera identity, 512-byte records, CRC-32), or
// an image of an older layout handed to that layout's converter. A file is
// outside input: its length and checksum are checked before anything in it
// is read, and the identity is compared within its 64 characters.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/files.h"
#include "win/win_types.h"

namespace vandrel::win {

constexpr size_t kPresetFileRecordBytes = 512;
constexpr size_t kPresetIdentityChars = 64;  // 128 bytes of wide text
// Signature, identity and CRC-32 around the records.
constexpr size_t kPresetFileFrameBytes = 16 + 2 * kPresetIdentityChars + 4;
// More presets than any camera keeps: a longer file is not a preset file and
// is not read into memory.
constexpr size_t kPresetFileMaxRecords = 4096;
constexpr size_t kPresetFileMaxBytes =
    kPresetFileFrameBytes + kPresetFileRecordBytes * kPresetFileMaxRecords;

struct PresetFileRecord {
    uint8_t bytes[kPresetFileRecordBytes];
};

// The camera's identity: its model name, "@WBRGB" appended in RGB-gain mode,
// NUL-padded wide text.
struct PresetIdentity {
    WCHAR text[kPresetIdentityChars];
};

enum PresetFileResult : int {
    kPresetFileOk = 0,
    kPresetFileCannotOpen = -4,
    kPresetFileBadFormat = -5,
    // -6, -7 and -8: the model-name comparison's results.
};

// The converters of the older layouts, numbered 1 to 13 in the order of
// their signatures. Each checks the image's identity, length and checksum
// itself, fills `records` with current records and gives 0 or a negative
// result code.
class OlderPresetLayouts {
  public:
    virtual ~OlderPresetLayouts() = default;
    virtual int Convert(int layout, const uint8_t* image, size_t length,
                        const PresetIdentity& identity,
                        std::vector<PresetFileRecord>& records) const = 0;
};

// The identity's text as UTF-8, at most 64 characters, up to its first NUL.
std::string PresetIdentityText(const WCHAR* text);

// Reads the preset file at `path` for the camera of `identity`: 0 with
// `records` replaced by the file's, or a negative result code with `records`
// left as they were.
int ReadPresetFile(Files& files, const WCHAR* path, const PresetIdentity& identity,
                   std::vector<PresetFileRecord>& records, const OlderPresetLayouts& older);

}  // namespace vandrel::win
