// The camera objects of the Sony-sensor models: ImplUsb over the model's
// device class, built with the model's construction values.
#include "api/models/sony_factories.h"

#include "api/open/model_factory.h"
#include "models/sony/model21.h"
#include "models/sony/model22.h"
#include "models/sony/model23.h"

namespace vandrel {

// The settings object is taken by value and moved on, so the caller gives up its ownership. The
// constants are looked up by model id and dereferenced at once, so an entry for kModel21 must
// exist.
std::unique_ptr<BaseImpl> CreateModel21(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return CreateUsbModel<CModel21>(identifier, std::move(cfg), info,
                                    *SonyConstantsOf(modelids::kModel21));
}

// The device class and the model id must name the same model, because the id selects the
// construction values the class is built with.
std::unique_ptr<BaseImpl> CreateModel22(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return CreateUsbModel<CModel22>(identifier, std::move(cfg), info,
                                    *SonyConstantsOf(modelids::kModel22));
}

// The identifier and info are passed through as plain pointers; this function neither copies nor
// frees them.
std::unique_ptr<BaseImpl> CreateModel23(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return CreateUsbModel<CModel23>(identifier, std::move(cfg), info,
                                    *SonyConstantsOf(modelids::kModel23));
}

}  // namespace vandrel
