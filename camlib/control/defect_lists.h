#pragma once
// Which defect list a resolution uses, the preparation of a list for its
// frame size, and the lists shifted by a device's per-resolution offsets.
#include <cstdint>
#include <vector>

#include "pipeline/pl_defects.h"

namespace vandrel {

// Lists of a model with `resolutions` preview resolutions: one each, or on
// models with bin and skip modes two for every resolution above the first.
uint32_t DefectListCount(bool binSkipModel, uint32_t resolutions);

// The list of resolution r: on bin/skip models 0 for r = 0, else 2r - 1 in
// skip mode (mode 0) and 2r in bin mode; on other models r.
uint32_t DefectListIndexOf(bool binSkipModel, uint32_t binSkipMode, uint32_t resolution);

// Prepares `list` for frames of width x height, once per size: entries
// outside the frame are dropped; the interior flag marks the entries at least
// two pixels inside (2 <= x < width - 2 and 2 <= y < height - 2). An entry on
// the last column or row stays, as an edge pixel.
void PrepareDefects(DefectList& list, int32_t width, int32_t height);

// The device's offset pair for a list: `record` holds x, y pairs, one for
// all lists (2 values), one per list (2 x listCount) or one per resolution
// (2 x resolutions). False for any other count and for a (0, 0) pair.
bool DefectOffsetPair(const std::vector<uint16_t>& record, uint32_t listIndex, uint32_t resolution,
                      uint32_t listCount, uint32_t resolutions, int32_t& dx, int32_t& dy);

// `to` becomes `from` moved by (dx, dy), prepared for width x height.
void ShiftDefects(const DefectList& from, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  DefectList& to);

}  // namespace vandrel
