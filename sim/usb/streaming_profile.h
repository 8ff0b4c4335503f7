#pragma once
// A profile whose camera streams frames: it attaches a FrameStream to its
// image endpoint whenever the stream starts and detaches it when the stream
// stops. A model profile supplies only the stream's shape (frame length,
// packetisation, pattern, pacing), decoded from the registers the host wrote.
//
// The members below run under the simulator lock: tests reach them through
// usbsim::Device::Access.
#include <memory>
#include <vector>

#include "sim/usb/camera_profile.h"
#include "sim/usb/frame_stream.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API StreamingProfile : public CameraProfile {
  public:
    void OnStreamChange(CameraCore& core, bool streaming) override;

    // A fault for the stream that runs now, or else the next one.
    void InjectStreamFault(const StreamFault& fault);
    // The stream that runs now (null while the camera does not stream).
    std::shared_ptr<FrameStream> CurrentStream() const { return stream_; }
    // The bulk IN endpoint the frames go out on.
    virtual uint8_t ImageEndpoint() const { return 0x81; }

  protected:
    // The stream that starts now; a frame length of 0 sends nothing (the
    // camera is not programmed for a picture yet).
    virtual FrameStreamSpec StreamSpec(const CameraCore& core) const = 0;
    // While the camera streams: when the registers now describe frames of
    // another length, a stream of the new shape replaces the running one.
    void RefreshStream(CameraCore& core);
    // While the camera streams: a new stream of the registers' shape replaces
    // the running one whatever its shape (the camera restarted its frames).
    void RestartStream(CameraCore& core);

  private:
    void Attach(CameraCore& core);
    static bool SameScene(const FrameStream& stream, const FrameStreamSpec& spec);
    // The frames of the scene a spec asks for (its radiance kept across
    // starts of the same geometry), or null.
    std::shared_ptr<SceneFrames> SceneFor(const FrameStreamSpec& spec);

    bool streaming_ = false;
    std::shared_ptr<FrameStream> stream_;
    std::shared_ptr<const FramePattern> pattern_;    // kept across starts of the same shape
    std::shared_ptr<const SceneRadiance> radiance_;  // likewise
    std::vector<StreamFault> pending_;
};

}  // namespace vandrel::usbsim
