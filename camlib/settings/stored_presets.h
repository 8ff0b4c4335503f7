#pragma once
// The camera's named presets as the settings tree keeps them: one hexadecimal
// blob under "pgt" (temperature/tint white balance) or "pgt@WBRGB" (RGB
// gains), tagged with one of fifteen layout versions. The reader converts
// every older layout into the current 376-byte record. Stored blobs are
// untrusted: every length is checked before it is used.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel {

class Implcfg;

constexpr size_t kPresetRecordBytes = 376;
constexpr size_t kModelKeyBytes = 64;
constexpr char kPresetKey[] = "pgt";
constexpr char kPresetKeyRgb[] = "pgt@WBRGB";
constexpr char kRgbGainSuffix[] = "@WBRGB";

// One named preset; its PlState lies at byte 128.
struct PresetRecord {
    uint8_t bytes[kPresetRecordBytes];
};

// The camera's preset key: the model name, cut so that "@WBRGB" (RGB-gain
// mode) and the terminator always fit the 64-byte field.
void BuildModelKey(const char* modelName, bool rgbGain, char (&key)[kModelKeyBytes]);

// CRC-32 of the IEEE 802.3 polynomial (reflected, initial value and final XOR
// 0xFFFFFFFF).
uint32_t PresetCrc32(const uint8_t* data, size_t length);

// Decodes a stored blob into records. False (and `out` untouched) when the
// blob is not one of the fifteen layouts, names another model, has a length
// that is not header + count x record + 4, or fails its CRC.
bool DecodePresets(const std::vector<uint8_t>& blob, const char* modelKey,
                   std::vector<PresetRecord>& out);

// The list as the current layout stores it: signature, 64-byte table name
// (zero-filled), the records and the CRC-32 of all that. An empty list gives
// no bytes (stored as "x" alone).
std::vector<uint8_t> PackPresets(const std::vector<PresetRecord>& records, const char* modelKey);

// Reads the presets under the key of the white-balance mode into `out`; on
// any failure `out` stays as it was.
void LoadPresets(const Implcfg& cfg, const char* modelKey, std::vector<PresetRecord>& out);

}  // namespace vandrel
