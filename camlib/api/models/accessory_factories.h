#pragma once
// The factory of the light-source accessory, as its model-table row names
// it; defined with the open road (api/open), which joins the camera object
// to the accessory's device class.
#include <memory>

#include "api/models/model_table.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel36(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);

}  // namespace vandrel
