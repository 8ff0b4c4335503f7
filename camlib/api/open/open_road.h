#pragma once
// The road from an identifier to an open camera object: the model-table row
// and its factory for USB cameras, the network engine for network cameras.
// Every failure gives null; its reason is logged.
#include "vandrelcam.h"

namespace vandrel {

class BaseImpl;

// Vandrelcam_Open and DllOpen: null or "" opens the first camera, "@" or "$"
// alone the first camera with that marker's parameters.
BaseImpl* OpenCamera(const char* id);
// The first enumerated camera, with `marker` ('@', '$' or 0) put in front.
BaseImpl* OpenHelper(char marker);
BaseImpl* OpenInternal(const char* id);
// The index-th enumerated camera, or null.
BaseImpl* OpenByIndex(unsigned index);

HVandrelcam HandleOfCamera(BaseImpl* camera);

}  // namespace vandrel
