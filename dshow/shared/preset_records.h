#pragma once
// The two forms of a preset record both plug-ins' preset dialogs handle: the
// camera keeps 376-byte records with a narrow name, a preset file carries
// 512-byte records with a wide name, so that either plug-in's exports import
// in the other. A file record is the wide name (128 characters), the camera
// record's settings after its name field, then zeros, so the gain fields the
// file reader clamps sit 128 bytes further on than in the camera's record.
#include <optional>
#include <string>
#include <vector>

#include "settings/stored_presets.h"
#include "win/preset_file.h"
#include "win/win_types.h"

namespace vandrel::pages {

constexpr size_t kPresetNameChars = 128;  // with the terminator
constexpr size_t kFileNameBytes = kPresetNameChars * sizeof(win::WCHAR);

// The name at the head of a camera record, as wide text (UTF-8 inside).
win::WideString PresetRecordName(const PresetRecord& record);
// A preset name as the camera keeps it: UTF-8, cut at a whole character so
// that it ends within 128 bytes with its terminator.
std::string PresetNameUtf8(win::WideView name);
// Puts `name` at the head of the record, cut at a whole character so that
// it ends within its 128 bytes; the rest of the record is kept.
void SetPresetRecordName(PresetRecord& record, win::WideView name);

win::PresetFileRecord ToFileRecord(const PresetRecord& record);
PresetRecord FromFileRecord(const win::PresetFileRecord& record);
// The camera's records of a file's, in order.
std::vector<PresetRecord> FromFileRecords(const std::vector<win::PresetFileRecord>& records);

// The identity preset files carry: the camera's table name (model name,
// "@WBRGB" in RGB-gain mode) as wide text, cut to 63 characters.
win::PresetIdentity PresetIdentityOf(const char* tableName);

// The preset file image: signature, identity, the file records and the
// CRC-32 of all before it; nothing when memory runs out.
std::optional<std::vector<uint8_t>> PackPresets(const std::vector<PresetRecord>& records,
                                                const win::PresetIdentity& identity);

// Files of the older layouts: the older layouts of the camera's stored
// presets, whose model name must match the camera's like the current one's.
class StoredPresetLayouts final : public win::OlderPresetLayouts {
  public:
    int Convert(int layout, const uint8_t* image, size_t length,
                const win::PresetIdentity& identity,
                std::vector<win::PresetFileRecord>& records) const override;
};

}  // namespace vandrel::pages
