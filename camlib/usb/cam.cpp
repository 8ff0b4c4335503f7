/*
 * Holds the device root's out-of-line code: looking up the current resolution in the model's table
 * and passing device events to the sink.
 */
#include "usb/cam.h"

#include "base/log.h"

namespace vandrel {

Cam::Cam(uint8_t* currentResolution, const OrvixcamModelInfo* model, Implcfg* settings)
    : currentResolution_(currentResolution), model_(model), settings_(settings) {}

OrvixcamResolution Cam::CurrentResolution() const {
    if (!model_) return {0, 0};
    // Without an index pointer the first resolution is used; an index past the table gives 0 x 0.
    const uint8_t index = currentResolution_ ? *currentResolution_ : 0;
    constexpr size_t kSlots = sizeof model_->res / sizeof model_->res[0];
    return index < kSlots ? model_->res[index] : OrvixcamResolution{0, 0};
}

void Cam::PostDeviceEvent(uint32_t code) {
    VLOG_DEBUG("%s: 0x%x", "EvtCallback", code);
    if (eventSink_) eventSink_(code);
}

Cam::~Cam() {
    VLOG_DEBUG("%s", "~Cam");
    eventSink_ = nullptr;
    regionList_.clear();
}

}  // namespace vandrel
