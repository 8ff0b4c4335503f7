#pragma once
#include "vandrelcam.h"

namespace vandrel {

// Resets the USB port of the camera with this (normalised) identifier: the
// camera drops off the bus and enumerates again. 1 when one device was reset,
// the open's failure, or the mapped reset status.
HRESULT ReplugById(const char* identifier);

}  // namespace vandrel
