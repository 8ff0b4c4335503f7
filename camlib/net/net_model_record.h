#pragma once
// The public model record of a discovered network camera, built from its
// description: one record per model name, kept for the life of the library.
#include "net/description.h"
#include "vandrelcam.h"

namespace vandrel {

// The record of the description's model name; the first camera of a name
// fills it, later cameras of that name share it unchanged.
const OrvixcamModelInfo* NetModelRecord(const GDesc& desc);

// The record's fields as the description gives them (what NetModelRecord keeps).
OrvixcamModelInfo NetModelInfoOf(const GDesc& desc, const char* displayName);

}  // namespace vandrel
