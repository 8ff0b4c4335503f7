#pragma once
// What the engine asks of the camera side when it creates a camera: the
// model-table row of the description's model name. The camera side keeps
// the table and defines this (api/models/network_model_entry.cpp).
#include "net/description.h"
#include "vandrelcam.h"

namespace vandrel {

// The public record of the row whose matching name is the description's
// model name; the first camera of a name fills a free row, later cameras of
// that name share it unchanged. Null when the table has no free row.
const OrvixcamModelInfo* NetModelRecord(const GDesc& desc);

}  // namespace vandrel
