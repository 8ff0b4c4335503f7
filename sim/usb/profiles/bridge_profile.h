#pragma once
// The simulated cameras behind the bridge chip (Model03, Model05, Model07,
// Model13, Model14, Model16, Model24). The bridge firmware:
//   - answers the self check with the challenge form (4 bytes) and takes the
//     stream end 0x17 as an OUT request at every revision;
//   - is told the picture size by the format request 0x11 and configured
//     through its registers (request 0x51): the picture it sends is the
//     sensor's output (0x034C/0x034D x 0x034E/0x034F for the byte-register
//     sensor, 0x034C x 0x034E for the word-register one) less the crop of
//     0x2720 / 0x2722 at each edge, limited to the picture size of registers
//     0x2724..0x2727 and to the format, so a wrong list shows up as a frame of
//     the wrong length;
//   - streams in bridge packetisation once in its running state (legacy
//     mode 3, or request 0x8A on new firmware) while the sensor streams
//     (0x0100 = 1, or bit 2 of 0x301A); mode 4 stops it (the bulk-stop poll
//     0x37 then answers 1).
// The sensor answers its identity (0x0016/0x0017 in the high byte: 0x05,
// 0x77; or 0x0000: 0x0457) only once the bridge is configured: legacy mode
// 2, then the bridge set-up's last pair (0x376C = 0).
// With ShowScene the frames show the built-in photograph through the window
// and the exposure (rows x line length, gain) the host wrote; the first kind
// counts its rows at the pixel clock of its link.
#include <cstdint>

#include "sim/usb/sim_export.h"
#include "sim/usb/streaming_profile.h"
#include "usb/model_ids.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API BridgeProfile : public StreamingProfile {
  public:
    // `usb3`: the camera is on a USB 3 link (its row clock).
    explicit BridgeProfile(modelids::Model model, bool usb3 = false);

    std::string Name() const override;
    void Configure(CameraCore& core) override;
    bool OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                         ControlReply& reply) override;
    void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) override;
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;

    // The sensor kind: 16-bit values (Model07, Model16) or bytes.
    bool WordSensor() const { return wordSensor_; }
    // What the sensor's identity registers answer (the kind's own by default;
    // 0 for a sensor that never shows one).
    void SetIdentity(uint16_t identity) { identity_ = identity; }
    // Whether the bridge has powered the sensor (configured and set up).
    bool SensorReachable() const { return sensorReachable_; }
    // Width and height of the frames the registers now describe.
    uint32_t Width(const CameraCore& core) const;
    uint32_t Height(const CameraCore& core) const;
    // What the frames show: an offset hash (the default), a ramp, or
    // (ShowScene) the built-in photograph.
    void SetPattern(PatternKind kind) {
        patternKind_ = kind;
        scene_ = false;
    }
    void ShowScene() { scene_ = true; }
    SceneGeometry SceneGeometryOf(const CameraCore& core) const;
    double SceneExposure(const CameraCore& core) const;

  protected:
    FrameStreamSpec StreamSpec(const CameraCore& core) const override;

  private:
    bool SensorStreaming(const CameraCore& core) const;

    // The picture size of the last format request 0x11.
    struct Format {
        uint16_t width = 0, height = 0;
    };

    modelids::Model model_;
    bool usb3_;
    bool wordSensor_;
    Format format_;
    uint16_t identity_;
    bool configured_ = false;
    bool sensorReachable_ = false;
    PatternKind patternKind_ = PatternKind::kOffsetHash;
    bool scene_ = false;
};

}  // namespace vandrel::usbsim
