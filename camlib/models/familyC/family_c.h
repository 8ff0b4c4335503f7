#pragma once
// Model25 and Model26, whose sensors the camera reaches directly (Model24,
// the third model of their kind, is a bridge model: models/bridge): their
// construction values.
#include "models/driver/model_constants.h"
#include "usb/model_ids.h"

namespace vandrel {

// Construction values of Model25 or Model26; null for another model.
const ModelConstants* FamilyCConstantsOf(modelids::Model model);

}  // namespace vandrel
