/*
 * Maps the result codes of preset operations to fixed English texts by a linear search of one
 * constant table.
 */
#include "dshow/shared/preset_messages.h"

namespace vandrel::pages {
namespace {

struct CodeMessage {
    int code;
    const wchar_t* message;
};

constexpr CodeMessage kMessages[] = {
    {kPresetEmptyName, L"Name cannot be empty."},   {kPresetSameName, L"Same name exist."},
    {kPresetOpenFailed, L"Failed to open file."},   {kPresetBadFile, L"Bad file format."},
    {kPresetOtherModel, L"Camera model mismatch."}, {kPresetOtherUsb, L"USB version mismatch."},
    {kPresetOtherMode, L"Mode mismatch."},          {kPresetExportFailed, L"Failed to export."},
};

}  // namespace

const wchar_t* PresetMessage(int result) {
    for (const CodeMessage& entry : kMessages)
        if (entry.code == result) return entry.message;
    // kPresetGeneric has no row of its own and ends here, as does any code the table lacks, zero
    // included.
    return L"Generic error.";
}

}  // namespace vandrel::pages
