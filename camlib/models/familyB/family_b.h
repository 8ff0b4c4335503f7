#pragma once
// Family B (Model10 to Model20): the construction values every factory of the
// family builds its camera object with. The models form groups by sensor:
// group L (Model10, Model11, Model12, group_l.h), group S1 (Model15,
// Model17) and group S2 (Model18, Model19, Model20), each model in a file of
// its own; the group on the bridge (Model13, Model14, Model16) has its
// drivers in models/bridge.
#include "models/driver/model_constants.h"
#include "usb/model_ids.h"

namespace vandrel {

// Construction values of a family B model; null for a model without a row.
const ModelConstants* FamilyBConstantsOf(modelids::Model model);

}  // namespace vandrel
