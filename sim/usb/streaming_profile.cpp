/*
 * Keeps a FrameStream matching the registers on the image endpoint while the camera streams.
 * Stream start, RefreshStream and RestartStream all end in Attach, which asks the model for a
 * spec, adds the scene or pattern and any waiting faults, and replaces the previous stream.
 */
#include "sim/usb/streaming_profile.h"

#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {

void StreamingProfile::OnStreamChange(CameraCore& core, bool streaming) {
    streaming_ = streaming;
    if (!streaming) {
        core.AttachSource(ImageEndpoint(), nullptr);
        stream_.reset();
        return;
    }
    Attach(core);
}

void StreamingProfile::RefreshStream(CameraCore& core) {
    if (!streaming_) return;
    const FrameStreamSpec spec = StreamSpec(core);
    if (!stream_ && spec.frameLength == 0) return;
    // An unchanged shape keeps the running stream, so a register write that alters neither length
    // nor scene does not restart the frames.
    if (stream_ && stream_->FrameLength() == spec.frameLength && SameScene(*stream_, spec)) return;
    Attach(core);
}

void StreamingProfile::RestartStream(CameraCore& core) {
    if (streaming_) Attach(core);
}

bool StreamingProfile::SameScene(const FrameStream& stream, const FrameStreamSpec& spec) {
    const auto scene = stream.Scene();
    // Two streams without a scene count as equal; gaining or losing one counts as a change.
    if (!scene || !spec.sceneGeometry) return !scene && !spec.sceneGeometry;
    return scene->Geometry() == *spec.sceneGeometry;
}

std::shared_ptr<SceneFrames> StreamingProfile::SceneFor(const FrameStreamSpec& spec) {
    if (!spec.sceneGeometry) return nullptr;
    if (!radiance_ || radiance_->Geometry() != *spec.sceneGeometry)
        radiance_ = std::make_shared<SceneRadiance>(DefaultScenePhoto(), *spec.sceneGeometry);
    // Only the radiance is reused. Each stream gets its own SceneFrames, so its exposure history
    // starts empty.
    return std::make_shared<SceneFrames>(radiance_, spec.sceneLight);
}

void StreamingProfile::Attach(CameraCore& core) {
    FrameStreamSpec spec = StreamSpec(core);
    if (spec.frameLength == 0) {
        core.AttachSource(ImageEndpoint(), nullptr);
        stream_.reset();
        return;
    }
    spec.scene = SceneFor(spec);
    if (!spec.scene && !spec.sharedPattern) {
        if (!pattern_ || pattern_->Length() != spec.frameLength ||
            !(pattern_->Spec() == spec.pattern))
            pattern_ = std::make_shared<FramePattern>(spec.frameLength, spec.pattern);
        spec.sharedPattern = pattern_;
    }
    // Waiting faults go to the first stream that really starts; the early return for a zero length
    // leaves them queued.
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
