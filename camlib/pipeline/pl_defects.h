#pragma once
// The camera's factory defect-pixel table as the pipeline owner keeps it:
// one list of pixel positions per list index (per resolution, or per
// resolution and bin/skip mode), each prepared once for its frame size; the
// lists shifted by the device's per-resolution offsets where it has them;
// and the production record that follows the table in the camera's memory.
#include <cstdint>
#include <mutex>
#include <vector>

#include "isp/correct/interpolate_defects.h"

namespace vandrel {

struct DefectList {
    std::vector<DefectRecord> decoded;  // as read, sorted by y, then x
    // Prepared for preparedWidth x preparedHeight: entries outside the frame
    // dropped, the interior flag set for those two pixels or more inside.
    std::vector<DefectRecord> entries;
    bool present = false;  // a shifted list: built
    bool prepared = false;
    int32_t preparedWidth = 0;
    int32_t preparedHeight = 0;
};

constexpr size_t kProductionRecordBytes = 32;

struct PlDefects {
    // Held while a list is looked up, prepared or used and while the table
    // is replaced: the grab thread, the pipeline thread (packed frames,
    // stills) and the host's resolution change all reach the lists.
    std::mutex mutex;
    bool read = false;  // the table was read and decoded
    std::vector<DefectList> factory;
    std::vector<DefectList> shifted;  // empty unless the device shifts the lists
    const DefectList* current = nullptr;
    bool recordValid = false;
    uint8_t record[kProductionRecordBytes] = {};
    std::vector<uint8_t> stored;  // the defect area as the camera gave it
};

}  // namespace vandrel
