/*
 * Declares creation functions that share one signature, so a table can hold any of them as the
 * same function pointer type. The settings object goes in and the new BaseImpl comes out as a
 * unique_ptr, so ownership is handed over both ways, while identifier and info are raw pointers
 * that transfer none.
 */
#pragma once
// The factories of the family A direct models, as the model table's rows
// name them.
#include <memory>

#include "api/model_table.h"

namespace vandrel {

// The cfg pointer is taken by value: the caller must move it in and is left with an empty one.
std::unique_ptr<BaseImpl> CreateModel01(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel02(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel04(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel06(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel08(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel09(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);

}  // namespace vandrel
