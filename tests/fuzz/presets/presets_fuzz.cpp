// Any bytes as a stored presets blob: decoded for a model under both of its
// keys, and what decodes packs again into a blob that decodes to the same
// records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/stored_presets.h"

namespace {

void DecodeAndRepack(const std::vector<uint8_t>& blob, bool rgbGain) {
    char key[vandrel::kModelKeyBytes];
    vandrel::BuildModelKey("Model06", rgbGain, key);
    std::vector<vandrel::PresetRecord> records;
    if (!vandrel::DecodePresets(blob, key, records)) return;
    std::vector<vandrel::PresetRecord> again;
    if (!vandrel::DecodePresets(vandrel::PackPresets(records, key), key, again) ||
        again.size() != records.size())
        std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (std::memcmp(records[i].bytes, again[i].bytes, vandrel::kPresetRecordBytes) != 0)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> blob(data, data + size);
    DecodeAndRepack(blob, false);
    DecodeAndRepack(blob, true);
    return 0;
}
