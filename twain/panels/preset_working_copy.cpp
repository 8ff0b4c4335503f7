/*
 * Edits a list of presets in memory by row index and works out which management buttons apply to a
 * selection. Every edit tests its row before touching the list, so a row of -1 is refused instead
 * of being used as an index.
 */
#include "twain/panels/preset_working_copy.h"

#include <utility>

namespace vandrel::twain {

ManagementButtons ManagementButtonStates(size_t records, const std::vector<int>& selected) {
    const bool one = selected.size() == 1;
    const int first = selected.empty() ? -1 : selected.front();
    const auto count = static_cast<int>(records);
    // With 3 records and row 0 selected, up is off and down is on, since 0 + 1 < 3.
    return {one, one, one && first > 0 && count >= 2, one && count >= 2 && first + 1 < count,
            records > 0};
}

bool PresetWorkingCopy::Rename(int row, win::WideView name) {
    if (!Holds(row)) return false;
    pages::SetPresetRecordName(records_[static_cast<size_t>(row)], name);
    return true;
}

bool PresetWorkingCopy::Remove(int row) {
    if (!Holds(row)) return false;
    records_.erase(records_.begin() + row);
    return true;
}

bool PresetWorkingCopy::MoveUp(int row) {
    if (!Holds(row) || row == 0) return false;
    std::swap(records_[static_cast<size_t>(row) - 1], records_[static_cast<size_t>(row)]);
    return true;
}

bool PresetWorkingCopy::MoveDown(int row) {
    // The sign needs its own test: row -1 would pass the first one as row 0.
    if (!Holds(row + 1) || row < 0) return false;
    std::swap(records_[static_cast<size_t>(row)], records_[static_cast<size_t>(row) + 1]);
    return true;
}

}  // namespace vandrel::twain
