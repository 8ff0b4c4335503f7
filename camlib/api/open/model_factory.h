#pragma once
// The one way a USB model's factory builds its camera object: ImplUsb over
// the model's device class, with the model's construction values.
#include <memory>

#include "api/camera/impl_usb.h"
#include "models/driver/model_constants.h"

namespace vandrel {

inline UsbModelValues ValuesOf(const ModelConstants& c) {
    return {c.rawBufferBytes,        c.colorFilterOrder,  c.readoutModes, c.minExposureUs,
            c.maxExposureUs,         c.defaultExposureUs, c.linearTable,  c.videoModeExposureUs,
            c.triggerModeExposureUs, c.heaterLevel};
}

template <class CModel>
std::unique_ptr<BaseImpl> CreateUsbModel(const char* identifier, std::unique_ptr<Implcfg> cfg,
                                         const OrvixcamModelInfo* info,
                                         const ModelConstants& constants) {
    return std::make_unique<ImplUsb<CModel>>(identifier, std::move(cfg), info, ValuesOf(constants));
}

}  // namespace vandrel
