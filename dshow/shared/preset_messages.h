#pragma once
// The English messages of the preset operations' and preset files' result
// codes, the keys of their translations.
namespace vandrel::pages {

enum PresetResult : int {
    kPresetGeneric = -1,
    kPresetEmptyName = -2,
    kPresetSameName = -3,
    kPresetOpenFailed = -4,
    kPresetBadFile = -5,
    kPresetOtherModel = -6,
    kPresetOtherUsb = -7,
    kPresetOtherMode = -8,
    // The export wrote or closed its file short; our own code, below the
    // codes the camera and the file reader give.
    kPresetExportFailed = -100,
};

// The message of a negative result: -2 to -8 their own, the export's write
// failure "Failed to export.", any other "Generic error.".
const wchar_t* PresetMessage(int result);

}  // namespace vandrel::pages
