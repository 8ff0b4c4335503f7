// The camera objects of the family A direct models: each is ImplUsb over the
// model's device class, built with the model's construction values.
#include "api/models/family_a_factories.h"

#include "api/camera/impl_usb.h"
#include "models/familyA/model01.h"
#include "models/familyA/model02_04.h"
#include "models/familyA/model06.h"
#include "models/familyA/model08.h"
#include "models/familyA/model09.h"

namespace vandrel {
namespace {

UsbModelValues ValuesOf(modelids::Model model) {
    const FamilyAConstants& c = *FamilyAConstantsOf(model);
    return {c.rawBufferBytes,      c.colorFilterOrder,  c.readoutModes, c.minExposureUs,
            kFamilyAMaxExposureUs, c.defaultExposureUs, c.linearTable};
}

template <class CModel, modelids::Model M>
std::unique_ptr<BaseImpl> Create(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                 const OrvixcamModelInfo* info) {
    return std::make_unique<ImplUsb<CModel>>(identifier, std::move(cfg), info, ValuesOf(M));
}

}  // namespace

std::unique_ptr<BaseImpl> CreateModel01(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel01, modelids::kModel01>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel02(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel02, modelids::kModel02>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel04(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel04, modelids::kModel04>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel06(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel06, modelids::kModel06>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel08(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel08, modelids::kModel08>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel09(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel09, modelids::kModel09>(identifier, std::move(cfg), info);
}

}  // namespace vandrel
