#pragma once
// The management dialog's own copy of the camera's presets: renames,
// removals, moves and imports change only this copy until OK.
#include <vector>

#include "twain/panels/preset_records.h"

namespace vandrel::twain {

struct ManagementButtons {
    bool rename, remove, up, down, exportFile;
};

// From the number of records and the selected rows (in order).
ManagementButtons ManagementButtonStates(size_t records, const std::vector<int>& selected);

class PresetWorkingCopy {
  public:
    explicit PresetWorkingCopy(PresetRecords records) : records_(std::move(records)) {}
    const PresetRecords& Records() const { return records_; }
    void Replace(PresetRecords records) { records_ = std::move(records); }

    // False, with nothing changed, for a row that does not allow it.
    bool Rename(int row, win::WideView name);
    bool Remove(int row);
    bool MoveUp(int row);
    bool MoveDown(int row);

  private:
    bool Holds(int row) const { return row >= 0 && static_cast<size_t>(row) < records_.size(); }
    PresetRecords records_;
};

}  // namespace vandrel::twain
