/*
 * Keeps a copy of the camera's preset records and carries out the page's commands on both. Connect
 * comes first, as it reads the records and the identity that Import and Export need. Edits to the
 * list build a changed table and pass it to WriteTable, which sends the whole list and adopts it
 * only on success. Save, Load and Overwrite use camera calls of their own.
 */
#include "dshow/pages/preset_book.h"

#include <string>
#include <utility>

#include "dshow/shared/preset_messages.h"
#include "win/utf16.h"

namespace vandrel::pages {
namespace {

constexpr int kFactoryRow = 0;

// Positive success codes also become 0, so callers can compare with 0 alone.
int Negative(HRESULT result) {
    return result < 0 ? static_cast<int>(result) : 0;
}

}  // namespace

PresetButtons PresetButtonStates(size_t selected, int row, size_t records) {
    PresetButtons buttons;
    const bool one = selected == 1;
    // The factory row gives -1, which rules out overwriting and, through it, moving.
    const int preset = row - 1;
    buttons.load = one;
    buttons.overwrite = one && preset >= 0;
    buttons.move = buttons.overwrite && records >= 2;
    buttons.exportFile = records >= 1;
    return buttons;
}

void PresetBook::Connect() {
    char name[kPresetNameChars] = {};
    preset_.get_PresetName(name);
    // Ends the string even if the name fills the whole buffer.
    name[kPresetNameChars - 1] = '\0';
    identity_ = PresetIdentityOf(name);
    Read();
}

void PresetBook::Read() {
    records_.clear();
    const HRESULT count = preset_.get_PresetCount();
    // A negative count is an error code; the loop then does not run and the copy stays empty.
    for (HRESULT i = 0; i < count; ++i) {
        PresetRecord record{};
        preset_.get_Preset(static_cast<uint32_t>(i), record.bytes);
        records_.push_back(record);
    }
}

win::WideString PresetBook::RowIndex(size_t row) const {
    const std::string number = std::to_string(row == 0 ? 1 : row + 1);
    return win::WidenUtf8(number);
}

win::WideString PresetBook::RowName(size_t row) const {
    if (row == 0) return VWTEXT("Factory Settings");
    return row <= records_.size() ? PresetRecordName(records_[row - 1]) : win::WideString();
}

// The copy is left alone; Read brings in the new record.
int PresetBook::Save(win::WideView name) {
    return Negative(preset_.SavePreset(PresetNameUtf8(name).c_str()));
}

int PresetBook::Load(int row) {
    if (row < kFactoryRow || size_t(row) > records_.size()) return 0;
    // Row 1 loads index 0, and the factory row passes -1.
    return Negative(preset_.LoadPreset(row - 1));
}

int PresetBook::Overwrite(int row) {
    if (!IsRecordRow(row)) return 0;
    const int result = Negative(preset_.UpdatePreset(static_cast<uint32_t>(row - 1)));
    // The camera fills the record itself, so its new content has to be read back.
    if (result == 0) Read();
    return result;
}

int PresetBook::Rename(int row, win::WideView name) {
    if (!IsRecordRow(row)) return 0;
    std::vector<PresetRecord> table = records_;
    SetPresetRecordName(table[size_t(row) - 1], name);
    return WriteTable(std::move(table));
}

int PresetBook::Remove(int row) {
    if (!IsRecordRow(row)) return 0;
    std::vector<PresetRecord> table = records_;
    table.erase(table.begin() + (row - 1));
    return WriteTable(std::move(table));
}

// For row 3, records 1 and 2 change places and row 2 is selected, so the selection follows the
// preset.
PresetMove PresetBook::Up(int row) {
    const int record = row - 1;
    if (record <= 0 || size_t(record) >= records_.size()) return {};
    return Swap(record - 1, record);
}

// The last record's row is refused, having nothing below it. Row 1 swaps records 0 and 1 and
// selects row 2.
PresetMove PresetBook::Down(int row) {
    if (row < 1 || size_t(row) >= records_.size()) return {};
    return Swap(row - 1, row + 1);
}

PresetMove PresetBook::Swap(int first, int selectRow) {
    std::vector<PresetRecord> table = records_;
    std::swap(table[size_t(first)], table[size_t(first) + 1]);
    PresetMove move;
    move.result = WriteTable(std::move(table));
    if (move.result == 0) move.selectRow = selectRow;
    return move;
}

int PresetBook::Import(win::Files& files, const win::WCHAR* path) {
    std::vector<win::PresetFileRecord> read;
    const StoredPresetLayouts older;
    const int result = win::ReadPresetFile(files, path, identity_, read, older);
    if (result < 0) return result;
    // The file's records replace the camera's list; they are not appended.
    return WriteTable(FromFileRecords(read));
}

int PresetBook::Export(ExportFiles& files, const win::WCHAR* path) {
    const std::optional<std::vector<uint8_t>> image = PackPresets(records_, identity_);
    if (!image) return kPresetGeneric;
    const int written = WritePresetFile(files, path, *image);
    if (written < 0) return written;
    return WriteTable(records_);
}

int PresetBook::WriteTable(std::vector<PresetRecord> table) {
    // An empty vector has no front(), so it goes out as null with count 0. Otherwise one pointer
    // covers all records, which relies on their lying back to back.
    const uint8_t* data = table.empty() ? nullptr : table.front().bytes;
    const int result = Negative(preset_.put_PresetTable(data, static_cast<uint32_t>(table.size())));
    if (result == 0) records_ = std::move(table);
    return result;
}

}  // namespace vandrel::pages
