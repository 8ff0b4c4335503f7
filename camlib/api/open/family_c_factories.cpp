// The camera objects of Model24, Model25 and Model26: ImplUsb over the
// model's device class, built with the model's construction values.
#include "api/models/family_c_factories.h"

#include "api/open/model_factory.h"
#include "models/bridge/bridge_models.h"
#include "models/familyC/family_c.h"
#include "models/familyC/model25.h"
#include "models/familyC/model26.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel24(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The values for Model24 come from BridgeConstantsOf, not from FamilyCConstantsOf as for the
    // two models below. The lookup has to be one that knows the model, since its result is
    // dereferenced untested.
    return CreateUsbModel<CModel24>(identifier, std::move(cfg), info,
                                    *BridgeConstantsOf(modelids::kModel24));
}
std::unique_ptr<BaseImpl> CreateModel25(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // With two different lookups in use, each factory names its own and calls CreateUsbModel
    // directly, without a Create helper.
    return CreateUsbModel<CModel25>(identifier, std::move(cfg), info,
                                    *FamilyCConstantsOf(modelids::kModel25));
}
std::unique_ptr<BaseImpl> CreateModel26(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The class and the identifier must name the same model, or the object gets another model's
    // values.
    return CreateUsbModel<CModel26>(identifier, std::move(cfg), info,
                                    *FamilyCConstantsOf(modelids::kModel26));
}

}  // namespace vandrel
