#pragma once
// The name stored in a camera's EEPROM, read or written by identifier without
// opening the camera as a camera.
#include "vandrelcam.h"

namespace vandrel {

// `name` receives the 64-byte name field. 0, 1 for an empty name, or an error.
HRESULT GetNameById(const char* identifier, char name[64]);
// Names longer than 63 characters: 0x80070057 before any USB traffic.
HRESULT PutNameById(const char* identifier, const char* name);

}  // namespace vandrel
