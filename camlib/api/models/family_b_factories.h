/*
 * Declares one creating function for each of the models 10 to 20, all with the same parameters and
 * result, so that table code can treat them alike and choose one by row. Each call hands over a
 * configuration and gives back a camera object that the caller owns. Nothing is defined here, so a
 * changed signature must be changed in the definitions too.
 */
#pragma once
// The factories of the family B models, as the model table's rows name them.
// They are defined with the open road (api/open), which joins the camera
// object to the model's device class.
#include <memory>

#include "api/models/model_table.h"

namespace vandrel {

// `cfg` is taken by value: the caller moves its pointer in and holds null afterwards, whatever the
// result. `identifier` and `info` are plain pointers and transfer no ownership.
std::unique_ptr<BaseImpl> CreateModel10(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel11(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel12(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel13(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel14(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel15(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel16(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel17(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel18(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
std::unique_ptr<BaseImpl> CreateModel19(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);
// Keep the parameter list of a new factory equal to these.
std::unique_ptr<BaseImpl> CreateModel20(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info);

}  // namespace vandrel
