// The camera objects of the family A models: each is ImplUsb over the
// model's device class, built with the model's construction values.
#include "api/models/family_a_factories.h"

#include "api/open/model_factory.h"
#include "models/bridge/bridge_models.h"
#include "models/familyA/model01.h"
#include "models/familyA/model02_04.h"
#include "models/familyA/model06.h"
#include "models/familyA/model08.h"
#include "models/familyA/model09.h"

namespace vandrel {
namespace {

// Pairs a device class with the identifier its constants are looked up by. The two are chosen
// separately and nothing checks that they belong together: CModel02 with kModel03 would build a
// CModel02 object with the values of kModel03. The unnamed namespace lets the family B file have a
// Create of its own.
template <class CModel, modelids::Model M>
std::unique_ptr<BaseImpl> Create(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                 const OrvixcamModelInfo* info) {
    // FamilyAConstantsOf must have an entry for M, since its result is dereferenced untested; a
    // new model needs its constants before its factory can run. CModel appears in no parameter, so
    // it has to be named.
    return CreateUsbModel<CModel>(identifier, std::move(cfg), info, *FamilyAConstantsOf(M));
}

}  // namespace

std::unique_ptr<BaseImpl> CreateModel01(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // A unique_ptr cannot be copied, hence the move at each level; cfg is empty here afterwards.
    return Create<CModel01, modelids::kModel01>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel02(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel02, modelids::kModel02>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel03(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel03, modelids::kModel03>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel04(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel04, modelids::kModel04>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel05(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The identifier and info go down to the ImplUsb constructor unchanged, so what they may hold
    // is decided there.
    return Create<CModel05, modelids::kModel05>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel06(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel06, modelids::kModel06>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel07(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel07, modelids::kModel07>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel08(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel08, modelids::kModel08>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel09(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The call runs through Create and CreateUsbModel to make_unique of ImplUsb<CModel09>, which
    // comes back as a BaseImpl pointer.
    return Create<CModel09, modelids::kModel09>(identifier, std::move(cfg), info);
}

}  // namespace vandrel
