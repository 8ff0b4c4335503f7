#pragma once
// The camera's saved presets as the preset panel and its dialogs handle
// them: the library's records, their names, the messages of the preset
// results, and the records as a preset file holds them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "settings/stored_presets.h"
#include "win/preset_file.h"

namespace vandrel::twain {

using PresetRecords = std::vector<PresetRecord>;

// The record's name field: UTF-8, NUL-terminated, in front of the settings.
constexpr size_t kPresetNameBytes = 128;
// The most characters a name may have, so that it always fits the field.
constexpr int kLongestPresetName = 127;

// get_PresetCount records, each filled by get_Preset.
PresetRecords ReadPresetTable(IPreset& presets);
// The camera's preset interface; null without one.
IPreset* PresetsOf(ICam& camera);

std::wstring RecordName(const PresetRecord& record);
// Writes `name` into the name field only, cut on a character boundary so
// that the terminator stays inside the field.
void SetRecordName(PresetRecord& record, const std::wstring& name);
// The name as SavePreset takes it (UTF-8, within the field).
std::string PresetNameBytes(const std::wstring& name);

// Leading and trailing white space removed.
std::wstring TrimName(const std::wstring& name);

// The English message of a negative preset result.
const wchar_t* PresetErrorText(int result);

// The identity a preset file carries: the camera's preset key (model name,
// "@WBRGB" in the RGB-gain mode).
win::PresetIdentity PresetIdentityOf(IPreset& presets);

// The file image of `records` for `identity`: signature, identity, one
// 512-byte file record per preset (the library's record, zero-padded), and
// the CRC-32 (0 for no records).
std::vector<uint8_t> PackPresetFile(const PresetRecords& records,
                                    const win::PresetIdentity& identity);
// The library's records from a file's.
PresetRecords FromFileRecords(const std::vector<win::PresetFileRecord>& records);

}  // namespace vandrel::twain
