// The camera object of the light-source accessory: ImplUsb over CModel36,
// with no image, no exposure and no linear table.
#include "api/models/accessory_factories.h"
#include "api/camera/impl_usb.h"
#include "models/accessory/model36.h"

namespace vandrel {

std::unique_ptr<BaseImpl> CreateModel36(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                        const OrvixcamModelInfo* info) {
    const UsbModelValues values{
        model36::kRawBufferBytes, model36::kColorFilterNone, 0, 0, 0, 0, nullptr};
    return std::make_unique<ImplUsb<CModel36>>(identifier, std::move(cfg), info, values);
}

}  // namespace vandrel
