// The camera objects of the family B models: each is ImplUsb over the
// model's device class, built with the family's construction values.
#include "api/models/family_b_factories.h"

#include "api/open/model_factory.h"
#include "models/bridge/bridge_models.h"
#include "models/familyB/family_b.h"

namespace vandrel {
namespace {

template <class CModel, modelids::Model M>
std::unique_ptr<BaseImpl> Create(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                 const OrvixcamModelInfo* info) {
    return CreateUsbModel<CModel>(identifier, std::move(cfg), info, *FamilyBConstantsOf(M));
}

}  // namespace

std::unique_ptr<BaseImpl> CreateModel13(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel13, modelids::kModel13>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel14(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel14, modelids::kModel14>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel16(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel16, modelids::kModel16>(identifier, std::move(cfg), info);
}

}  // namespace vandrel
