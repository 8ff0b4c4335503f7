#pragma once
// The factories of the Sony-sensor models, as the model table's rows name
// them. They are defined with the open road (api/open), which joins the
// camera object to the model's device class.
#include <memory>

#include "api/models/model_table.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel21(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel22(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel23(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);

}  // namespace vandrel
