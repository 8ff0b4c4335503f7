#pragma once
// The defect table stored in the camera's memory and its production record.
//
// Defect area (little-endian): u32 L, the end of the compressed table; the
// version character "2"; u32 U, the size of the decompressed table; the
// bzip2 stream from byte 9 to L - 1; then, when the area reaches L + 32, the
// 32-byte production record.
//
// Decompressed table: "2"; u16 list count; per list an i32 entry count n
// (below 0x8000) and runs until n entries are filled. A run is u8 x-high,
// u8 y-high, u16 k, k bytes of y-low, k bytes of x-low; entry j lies at
// (x-high x 255 + x-low[j], y-high x 255 + y-low[j]).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "isp/correct/interpolate_defects.h"
#include "pipeline/pl_defects.h"

namespace vandrel {

constexpr uint32_t kDefectAreaMax = 0x20000;

struct DefectTableContent {
    std::vector<std::vector<DefectRecord>> lists;  // sorted by y, then x
    bool recordValid = false;
    uint8_t record[kProductionRecordBytes] = {};
};

// Decodes `length` bytes of a defect area for a model with `listCount` lists;
// the production record is checked when `checkRecord`. Every length, run
// header and count is checked against the bytes that hold it before use.
// True with the lists (none for a table of list count 0); false with none
// when anything is malformed, each failure logged. A record that fails its
// check leaves recordValid false and does not stop the table.
bool DecodeDefectArea(const uint8_t* area, uint32_t length, uint32_t listCount, bool checkRecord,
                      DefectTableContent& out);

// The record's format check: NUL at byte 31, year, month, day, hour, minute
// and second as twelve digits from byte 2 (11 to 99, 1 to 12, 1 to 31, 0 to
// 23, 0 to 59, 0 to 59), digits or capital letters at bytes 14 to 30, capital
// letters at bytes 0 and 1. Logs the first failure.
bool ValidateSN(const uint8_t record[kProductionRecordBytes]);

}  // namespace vandrel
