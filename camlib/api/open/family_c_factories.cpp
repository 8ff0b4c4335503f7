// The camera objects of Model24, Model25 and Model26: ImplUsb over the
// model's device class, built with the model's construction values.
#include "api/models/family_c_factories.h"

#include "api/open/model_factory.h"
#include "models/bridge/bridge_models.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel24(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return CreateUsbModel<CModel24>(identifier, std::move(cfg), info,
                                    *BridgeConstantsOf(modelids::kModel24));
}

}  // namespace vandrel
