#pragma once
// The camera's saved presets as the preset panel and its dialogs read them.
// Names, file records, the file image and the result messages are the
// plug-ins' shared ones (dshow/shared/preset_records.h, preset_messages.h),
// so that both plug-ins write and read the same preset files.
#include <string>
#include <vector>

#include "api/camera/camera_interfaces.h"
#include "dshow/shared/preset_messages.h"
#include "dshow/shared/preset_records.h"
#include "settings/stored_presets.h"
#include "win/preset_file.h"

namespace vandrel::twain {

using PresetRecords = std::vector<PresetRecord>;

// get_PresetCount records, each filled by get_Preset.
PresetRecords ReadPresetTable(IPreset& presets);
// The camera's preset interface; null without one.
IPreset* PresetsOf(ICam& camera);

// Leading and trailing white space removed.
std::wstring TrimName(const std::wstring& name);

// The identity a preset file carries, from the camera's preset key (model
// name, "@WBRGB" in the RGB-gain mode).
win::PresetIdentity CameraPresetIdentity(IPreset& presets);

}  // namespace vandrel::twain
