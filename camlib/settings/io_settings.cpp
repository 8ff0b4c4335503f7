#include "settings/io_settings.h"

#include "settings/implcfg.h"
#include "settings/settings_keys.h"

namespace vandrel {
namespace {

constexpr uint32_t kTriggerSourceCommand = 14;

const IoRestoreRow* FindRow(uint32_t command) {
    for (const IoRestoreRow& row : kIoRestoreTable) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

}  // namespace

// The order is the order of sending. `min` doubles as the default for an absent key, so a row
// starting at 1 sends 1. Rows marked false are neither saved nor sent. Command 14 has no row;
// RestoreIoLines reads it separately.
const IoRestoreRow kIoRestoreTable[kIoRestoreRowCount] = {
    {true, 4, 0, 1},
    {true, 6, 0, 5},
    {true, 8, 0, 1},
    {true, 10, 0, 3},
    {true, 12, 0, 20000},
    {true, 16, 0, 5000000},
    {true, 18, 1, 65535},
    {true, 20, 0, 2},
    {true, 22, 1, 65535},
    {true, 56, 0, 65535},
    {false, 58, 0, 1},
    {true, 30, 0, 2},
    {true, 32, 0, 5},
    {true, 34, 0, 1},
    {true, 36, 0, 5000000},
    {true, 38, 0, 5000000},
    {true, 40, 0, 4294967295u},
    {true, 48, 0, 1},
    {true, 54, 0, 1},
    {true, 50, 0, 16384},
    {true, 52, 0, 16384},
    {false, 42, 0, 1},
    {false, 46, 0, 1},
    {false, 44, 0, 4},
};

// SaveIoSetting and RestoreIoLines must agree on this list: a command dropped from it would be
// saved per line, and one added would no longer be read for lines above 0.
bool IsLineIndependentIoCommand(uint32_t command) {
    static const uint32_t kCommands[] = {9,  10, 17, 18, 19, 20, 21, 22, 29, 30,
                                         39, 40, 47, 48, 51, 52, 53, 54, 55, 56};
    for (uint32_t c : kCommands) {
        if (c == command) return true;
    }
    return false;
}

void SaveIoSetting(Implcfg& cfg, uint32_t line, uint32_t command, uint32_t value) {
    if (command % 2 != 0) return;
    const IoRestoreRow* row = FindRow(command);
    if (!row || !row->restored) return;
    if (IsLineIndependentIoCommand(command)) line = 0;
    // Values above 2147483647 go out negative: 4294967295, allowed for command 40, is written as
    // -1.
    cfg.putInt<int32_t>(KeyName(keys::kIo, line, command), static_cast<int32_t>(value));
}

void RestoreIoLines(const Implcfg& cfg, uint32_t lineCount, IoLines& io) {
    // Sent once and before any line, even when `lineCount` is 0.
    io.SetTriggerSource(
        cfg.getInt<uint8_t>(KeyName(keys::kIo, 0u, kTriggerSourceCommand), 5, 0, 5));
    for (uint32_t line = 0; line < lineCount; ++line) {
        for (const IoRestoreRow& row : kIoRestoreTable) {
            if (!row.restored) continue;
            if (line > 0 && IsLineIndependentIoCommand(row.command)) continue;
            const uint32_t value = cfg.getInt<uint32_t>(KeyName(keys::kIo, line, row.command),
                                                        row.min, row.min, row.max);
            // A command the controller does not have is no failure of the line.
            const HRESULT hr = io.IoControl(line, row.command, value);
            // Must come before the sign test, because E_NOTIMPL is itself a negative HRESULT and
            // would end the line.
            if (hr == E_NOTIMPL) continue;
            if (hr < 0) break;
        }
    }
}

}  // namespace vandrel
