#pragma once
// What the preset page does with the camera's presets, apart from its
// windows: the page's copy of the records, the rows it shows, the button
// states, and each command's effect on the camera's list. Rows: 0 is the
// factory settings, row k record k - 1. Commands answer 0 or the negative
// result whose message the page shows; a refused change leaves the copy
// as it was.
#include <optional>
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "dshow/pages/preset_export.h"
#include "dshow/shared/preset_records.h"
#include "win/files.h"

namespace vandrel::pages {

struct PresetButtons {
    bool load = false;
    bool overwrite = false;  // also Rename... and Remove
    bool move = false;       // Up and Down
    bool exportFile = false;
};

// Button states for `selected` selected rows, the first of them `row`.
PresetButtons PresetButtonStates(size_t selected, int row, size_t records);

// A command that changes the order: its result and, on success, the row to
// select after the refill.
struct PresetMove {
    int result = 0;
    std::optional<int> selectRow;  // none: nothing was to be moved
};

class PresetBook {
  public:
    explicit PresetBook(IPreset& preset) : preset_(preset) {}

    // The camera's identity and records, read at connection.
    void Connect();
    // The records again from the camera.
    void Read();

    const std::vector<PresetRecord>& records() const { return records_; }
    const win::PresetIdentity& identity() const { return identity_; }
    size_t rows() const { return records_.size() + 1; }
    // "1" for the factory row, else the row's number + 1 (as the list shows it).
    win::WideString RowIndex(size_t row) const;
    // The record's name; the factory row gives its English caption.
    win::WideString RowName(size_t row) const;

    int Save(win::WideView name);
    int Load(int row);
    int Overwrite(int row);
    int Rename(int row, win::WideView name);
    int Remove(int row);
    PresetMove Up(int row);
    PresetMove Down(int row);
    int Import(win::Files& files, const win::WCHAR* path);
    int Export(ExportFiles& files, const win::WCHAR* path);

  private:
    bool IsRecordRow(int row) const { return row >= 1 && size_t(row) <= records_.size(); }
    // Writes `table` as the camera's list; on success it becomes the copy.
    int WriteTable(std::vector<PresetRecord> table);
    PresetMove Swap(int first, int selectRow);

    IPreset& preset_;
    std::vector<PresetRecord> records_;
    win::PresetIdentity identity_{};
};

}  // namespace vandrel::pages
