#pragma once
// The firmware update as the library runs it: the engine (settings/firmware)
// over a camera opened by the open road with ";updatefw=" appended.
#include <string>

#include "settings/firmware/flash_status.h"
#include "vandrelcam.h"

namespace vandrel {

// Runs the update of the camera `id` (normalised) from the file at `path`;
// the key-stream setting is read from the environment or `keyFile`.
HRESULT RunFirmwareUpdate(const std::string& id, const char* path,
                          PVANDRELCAM_PROGRESS_CALLBACK callback, void* context,
                          const std::string& keyFile);

// How the update waits (its 5 s and 2 s pauses among them); tests shorten them.
void SetUpdatePause(PauseFn pause);

}  // namespace vandrel
