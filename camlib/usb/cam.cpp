#include "usb/cam.h"

#include "base/log.h"

namespace vandrel {

Cam::Cam(uint8_t* currentResolution, const OrvixcamModelInfo* model, Implcfg* settings)
    : currentResolution_(currentResolution), model_(model), settings_(settings) {}

Cam::~Cam() {
    VLOG_DEBUG("%s", "~Cam");
    eventSink_ = nullptr;
    regionList_.clear();
}

}  // namespace vandrel
