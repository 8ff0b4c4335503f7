/*
 * Reads the camera's presets through its IPreset interface and prepares the names and identity
 * that go with them.
 */
#include "twain/panels/preset_records.h"

#include <cwctype>

namespace vandrel::twain {

PresetRecords ReadPresetTable(IPreset& presets) {
    // The count travels in the HRESULT itself, so a negative failure code gives an empty table.
    const HRESULT count = presets.get_PresetCount();
    PresetRecords records(count > 0 ? static_cast<size_t>(count) : 0, PresetRecord{});
    for (size_t i = 0; i < records.size(); ++i)
        presets.get_Preset(static_cast<uint32_t>(i), records[i].bytes);
    return records;
}

IPreset* PresetsOf(ICam& camera) {
    void* face = nullptr;
    // No Release follows, so any reference this call adds passes to the caller.
    if (camera.QueryInterface(kIidIPreset, &face) < 0) return nullptr;
    return static_cast<IPreset*>(face);
}

std::wstring TrimName(const std::wstring& name) {
    size_t first = 0, last = name.size();
    while (first < last && std::iswspace(static_cast<wint_t>(name[first]))) ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(name[last - 1]))) --last;
    return name.substr(first, last - first);
}

win::PresetIdentity CameraPresetIdentity(IPreset& presets) {
    char key[128] = {};
    presets.get_PresetName(key);
    // Ends the text even if the camera filled all 128 bytes.
    key[sizeof key - 1] = '\0';
    return pages::PresetIdentityOf(key);
}

}  // namespace vandrel::twain
