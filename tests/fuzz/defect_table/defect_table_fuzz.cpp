// Any bytes as a camera's defect area (the first byte picks the list count
// and the record check): decoded into its lists and production record.
#include <cstddef>
#include <cstdint>

#include "control/defect_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint32_t listCount = 1 + (data[0] & 7);
    const bool checkRecord = data[0] & 8;
    vandrel::DefectTableContent content;
    vandrel::DecodeDefectArea(data + 1, static_cast<uint32_t>(size - 1), listCount, checkRecord,
                              content);
    if (content.recordValid) vandrel::ValidateSN(content.record);
    return 0;
}
