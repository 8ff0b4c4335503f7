#include "sim/usb/streaming_profile.h"

#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {

void StreamingProfile::OnStreamChange(CameraCore& core, bool streaming) {
    if (!streaming) {
        core.AttachSource(ImageEndpoint(), nullptr);
        stream_.reset();
        return;
    }
    FrameStreamSpec spec = StreamSpec(core);
    if (!spec.sharedPattern) {
        if (!pattern_ || pattern_->Length() != spec.frameLength ||
            !(pattern_->Spec() == spec.pattern))
            pattern_ = std::make_shared<FramePattern>(spec.frameLength, spec.pattern);
        spec.sharedPattern = pattern_;
    }
    spec.faults.insert(spec.faults.end(), pending_.begin(), pending_.end());
    pending_.clear();
    stream_ = std::make_shared<FrameStream>(spec);
    core.AttachSource(ImageEndpoint(), stream_);
}

void StreamingProfile::InjectStreamFault(const StreamFault& fault) {
    if (stream_)
        stream_->Inject(fault);
    else
        pending_.push_back(fault);
}

}  // namespace vandrel::usbsim
