/*
 * Maps resolutions to defect lists and fits a list to a frame size. The decoded entries are kept
 * apart from the prepared ones, so a list can be prepared again for another size without loss.
 * Shifting builds a new list from the decoded entries and prepares it straight away.
 */
#include "control/defect_lists.h"

#include <algorithm>

namespace vandrel {
namespace {

constexpr int32_t kInterior = 2;  // the interior flag: two pixels or more inside

bool InRange(int32_t v, int32_t size) {
    return v >= 0 && v < size;
}

bool Interior(int32_t v, int32_t size) {
    return v >= kInterior && v < size - kInterior;
}

int16_t Moved(int16_t v, int32_t by) {
    // Beyond the 16-bit range is beyond every frame: such entries are dropped.
    return static_cast<int16_t>(std::clamp<int32_t>(v + by, -1, INT16_MAX));
}

}  // namespace

uint32_t DefectListCount(bool binSkipModel, uint32_t resolutions) {
    if (resolutions == 0) return 0;
    // Three resolutions give five lists on a bin/skip model: one for resolution 0 and two each for
    // 1 and 2.
    return binSkipModel ? 2 * resolutions - 1 : resolutions;
}

uint32_t DefectListIndexOf(bool binSkipModel, uint32_t binSkipMode, uint32_t resolution) {
    if (!binSkipModel || resolution == 0) return resolution;
    return binSkipMode == 0 ? 2 * resolution - 1 : 2 * resolution;
}

void PrepareDefects(DefectList& list, int32_t width, int32_t height) {
    // Callers may ask before each frame; an unchanged size costs just this comparison.
    if (list.prepared && list.preparedWidth == width && list.preparedHeight == height) return;
    list.entries.clear();
    list.entries.reserve(list.decoded.size());
    for (DefectRecord e : list.decoded) {
        if (!InRange(e.x, width) || !InRange(e.y, height)) continue;
        e.flag = Interior(e.x, width) && Interior(e.y, height) ? 1 : 0;
        list.entries.push_back(e);
    }
    list.prepared = true;
    list.preparedWidth = width;
    list.preparedHeight = height;
}

// The record's length alone tells its layout. One pair is tested first, then one per list, then
// one per resolution; dx and dy are not written if the layout or index does not fit.
bool DefectOffsetPair(const std::vector<uint16_t>& record, uint32_t listIndex, uint32_t resolution,
                      uint32_t listCount, uint32_t resolutions, int32_t& dx, int32_t& dy) {
    const size_t c = record.size();
    size_t pair;
    if (c == 2)
        pair = 0;
    else if (c == 2 * size_t{listCount})
        pair = listIndex;
    else if (c == 2 * size_t{resolutions})
        pair = resolution;
    else
        return false;
    if (2 * pair + 1 >= c) return false;
    // Offsets are signed: a list may move either way.
    dx = static_cast<int16_t>(record[2 * pair]);
    dy = static_cast<int16_t>(record[2 * pair + 1]);
    return dx != 0 || dy != 0;
}

void ShiftDefects(const DefectList& from, int32_t dx, int32_t dy, int32_t width, int32_t height,
                  DefectList& to) {
    // The target is reset before the source is read, so the two must be different lists.
    to = DefectList{};
    to.decoded = from.decoded;
    for (DefectRecord& e : to.decoded) {
        e.x = Moved(e.x, dx);
        e.y = Moved(e.y, dy);
    }
    to.present = true;
    PrepareDefects(to, width, height);
}

}  // namespace vandrel
