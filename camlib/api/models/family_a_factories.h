#pragma once
// The factories of the family A models, as the model table's rows
// name them. They are defined with the open road (api/open), which joins the
// camera object to the model's device class.
#include <memory>

#include "api/models/model_table.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel01(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel02(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel03(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel04(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel05(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel06(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel07(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel08(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel09(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);

}  // namespace vandrel
