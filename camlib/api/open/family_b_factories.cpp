// The camera objects of the family B models: each is ImplUsb over the
// model's device class, built with the family's construction values.
#include "api/models/family_b_factories.h"

#include "api/open/model_factory.h"
#include "models/bridge/bridge_models.h"
#include "models/familyB/family_b.h"
#include "models/familyB/group_l.h"
#include "models/familyB/model15.h"
#include "models/familyB/model17.h"
#include "models/familyB/model18.h"
#include "models/familyB/model19.h"
#include "models/familyB/model20.h"

namespace vandrel {
namespace {

// M is a template argument, so it must be a compile-time constant. The model is fixed inside each
// factory, which is why the factories below can all share one signature.
template <class CModel, modelids::Model M>
std::unique_ptr<BaseImpl> Create(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                 const OrvixcamModelInfo* info) {
    // ValuesOf copies the constants field by field into a UsbModelValues for the constructor. A
    // field added to ModelConstants reaches the camera only when ValuesOf lists it too, at the
    // place UsbModelValues expects, because that list goes by position.
    return CreateUsbModel<CModel>(identifier, std::move(cfg), info, *FamilyBConstantsOf(M));
}

}  // namespace

std::unique_ptr<BaseImpl> CreateModel10(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The values come from FamilyBConstantsOf(kModel10), which must know the model, and the object
    // is an ImplUsb<CModel10>.
    return Create<CModel10, modelids::kModel10>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel11(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel11, modelids::kModel11>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel12(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel12, modelids::kModel12>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel13(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The configuration arrives by value, so it belongs to the factory from the call on: if
    // construction throws, it is destroyed and does not return to the caller.
    return Create<CModel13, modelids::kModel13>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel14(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel14, modelids::kModel14>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel15(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel15, modelids::kModel15>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel16(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // A factory copied from a neighbour needs both the class and the identifier changed.
    return Create<CModel16, modelids::kModel16>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel17(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel17, modelids::kModel17>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel18(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel18, modelids::kModel18>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel19(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    return Create<CModel19, modelids::kModel19>(identifier, std::move(cfg), info);
}
std::unique_ptr<BaseImpl> CreateModel20(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    // The returned pointer is the sole owner of the camera object. BaseImpl::Close ends with
    // "delete this", so a holder must release the pointer before Close is called, or the object
    // would be deleted twice.
    return Create<CModel20, modelids::kModel20>(identifier, std::move(cfg), info);
}

}  // namespace vandrel
