#pragma once
// A simulated USB video-class camera: a configuration with the video-control
// interface (header, camera terminal, processing unit, extension units 3 and
// 4, output terminal) and a video-streaming interface with its formats, a
// product string, and the class requests answered per (unit, selector) with
// current, minimum, maximum and default values at each control's length.
// Extension unit 3 holds the camera's own settings selectors; unit 4 tunnels
// to 16-bit sensor and 8-bit controller registers. Two index/value tunnels
// over standard controls can be switched on: "dralix" (roll selects, zoom
// carries the value, hue / digital multiplier / white-balance component give
// the selected index's minimum / maximum / default) and "penvok" (gamma
// selects, hue carries the value). Requests go to the journal and take the
// injected faults of every simulated camera.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/usb/camera_profile.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

// One frame size of a streaming format; the interval is in 100 ns units.
struct UvcFrameSize {
    uint16_t width = 640;
    uint16_t height = 480;
    uint32_t interval = 333333;  // 30 frames a second
};

// One streaming format: Motion-JPEG, or uncompressed with a four-character code.
struct UvcStreamFormat {
    bool mjpeg = true;
    char fourcc[4] = {'Y', 'U', 'Y', '2'};  // uncompressed only
    std::vector<UvcFrameSize> frames;
};

struct UvcLayout {
    uint8_t controlInterface = 0;  // interfaces below it are vendor placeholders
    bool cameraTerminal = true;
    uint8_t terminalId = 1;
    bool processingUnit = true;
    uint8_t processingUnitId = 2;
    bool extensionUnits = true;  // units 3 and 4
    std::string product = "Simulated UVC camera";
    std::vector<UvcStreamFormat> formats;  // empty: MJPEG 1280 x 720 and 640 x 480, YUY2 640 x 480
};

enum class UvcTunnel : uint8_t { kNone, kDralix, kPenvok };

// A video-class camera as VANDREL_USBSIM_CAMERAS names it: "uvc-" and the
// vendor and product id in eight hex digits, then "-dralix" or "-penvok" for
// a tunnel, or nothing. Every simulator that plugs such cameras reads the
// names here.
struct UvcCameraName {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    UvcTunnel tunnel = UvcTunnel::kNone;
};
VANDREL_USBSIM_API bool ParseUvcCameraName(const std::string& name, UvcCameraName& out);

// Entities a control lives in.
enum class UvcEntity : uint8_t { kCameraTerminal, kProcessingUnit };

// A standard control's values, held as signed numbers and sent as their low
// `length` bytes, little-endian.
struct UvcControlValues {
    uint16_t length = 2;
    int64_t cur = 0, min = 0, max = 0, def = 0;
};

// One parameter behind a tunnel index.
struct UvcTunnelParam {
    int64_t value = 0, min = 0, max = 0, def = 0;
};

class VANDREL_USBSIM_API UvcProfile : public CameraProfile {
  public:
    explicit UvcProfile(UvcLayout layout = {});

    std::string Name() const override { return "uvc"; }
    bool OnClassRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                        ControlReply& reply) override;
    std::vector<uint8_t> ConfigurationDescriptor() const override;
    std::string ProductString() const override { return layout_.product; }

    const UvcLayout& Layout() const { return layout_; }
    const std::vector<UvcStreamFormat>& Formats() const { return layout_.formats; }

    // Everything below: under the simulator lock (usbsim::Device::Access) once
    // plugged.
    UvcControlValues& Control(UvcEntity entity, uint8_t selector);
    void SetTunnel(UvcTunnel tunnel) { tunnel_ = tunnel; }
    UvcTunnelParam& TunnelParam(int index) { return tunnelParams_[index]; }
    int TunnelSelected() const { return tunnelIndex_; }

    // Extension unit 3: the bytes of a settings selector (6, 7, 8, 9, 10, 13).
    std::vector<uint8_t>& Settings(uint8_t selector) { return settings_[selector]; }
    // The length selector 13 (exposure timing) takes, 3 to 6 bytes by model.
    void SetTimingLength(uint16_t length);
    // The last 6-byte one-push write of selector 9.
    const std::vector<uint8_t>& OnePush() const { return onePush_; }

    // Extension unit 4's register files.
    uint16_t& SensorRegister(uint16_t address) { return sensor_[address]; }
    uint8_t& ControllerRegister(uint16_t address) { return controller_[address]; }

  private:
    ControlReply Standard(UvcEntity entity, const Setup& setup, uint8_t* data);
    ControlReply Tunnelled(UvcEntity entity, uint8_t selector, const Setup& setup, uint8_t* data,
                           bool& handled);
    ControlReply SettingsUnit(const Setup& setup, uint8_t* data);
    ControlReply RegisterUnit(const Setup& setup, uint8_t* data);

    UvcLayout layout_;
    std::map<std::pair<UvcEntity, uint8_t>, UvcControlValues> controls_;
    UvcTunnel tunnel_ = UvcTunnel::kNone;
    std::map<int, UvcTunnelParam> tunnelParams_;
    int tunnelIndex_ = 0;
    std::map<uint8_t, std::vector<uint8_t>> settings_;
    std::vector<uint8_t> onePush_;
    std::map<uint16_t, uint16_t> sensor_;
    std::map<uint16_t, uint8_t> controller_;
    uint16_t sensorAddress_ = 0, controllerAddress_ = 0;
};

}  // namespace vandrel::usbsim
