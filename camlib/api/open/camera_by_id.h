#pragma once
// Operations on a camera named by its identifier, without opening it as a
// camera: the stored name, a USB port reset and the network address records.
// Each takes the identifier as the export received it and normalises it.
#include "vandrelcam.h"

namespace vandrel {

// The stored name into a 64-byte buffer (always terminated).
HRESULT GetNameOfCamera(const char* id, char name[VANDRELCAM_NAME_LEN]);
HRESULT PutNameOfCamera(const char* id, const char* name);
// Replugs the camera. Linux (camera_replug_linux.cpp): its USB port reset,
// 1 (one device reset) or an HRESULT. Windows (camera_replug_windows.cpp):
// its device node disabled and enabled, then the camera reset once, 0 or an
// HRESULT.
HRESULT ReplugCamera(const char* id);
// Kind 'I' (49-byte address record) or 'M' (6-byte hardware address).
HRESULT ReadNetworkId(const char* id, char kind, unsigned length, void* buffer);
HRESULT WriteNetworkId(const char* id, char kind, unsigned length, const void* data);

}  // namespace vandrel
