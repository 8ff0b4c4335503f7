#pragma once
// The device nodes of a camera, found through the configuration manager from
// its (normalised) identifier.
#include <vector>

#include "win/config_manager.h"

namespace vandrel::win {

// A WinUSB identifier: the first present node whose instance id is
// "USB\VID_xxxx&PID_xxxx..." (either case) of the identifier's ids and, when
// the identifier has an instance text, whose instance id ends in that text
// (so that of two identical cameras the named one is found). An identifier
// of the camera driver: every present node whose first hardware id is
// "USB\VID_0547&PID_xxxx" (either case) of its product id.
// 0x80004001 without the configuration manager (logged), 0x80070057 for an
// identifier of neither form or without a node, a mapped result when the
// instance-id list cannot be read, else 0.
HRESULT GetDevInst(ConfigManager* manager, WideView id, std::vector<DevInst>& nodes);

// A string property of at most `bytes` bytes, read into a zeroed buffer (the
// first string of a list); the configuration-manager result.
ConfigResult ReadStringProperty(ConfigManager& manager, DevInst node, const DevPropKey& key,
                                ULONG bytes, WideString& text);

}  // namespace vandrel::win
