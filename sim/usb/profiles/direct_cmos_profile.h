#pragma once
// The simulated family A cameras whose CMOS sensor the host programs
// directly (Model01, Model02, Model04, Model06, Model08, Model09). The frame
// geometry follows the readout window the host wrote to the sensor, so a
// wrong register list shows up as a frame of the wrong length:
//   Model01, 02, 04: the output size registers 0x034C x 0x034E; Model01's B
//     variant crops its lines to the width told by vendor request 13, so the
//     wider window it is programmed with ((request 13 value + 3) * 4 columns)
//     yields 4 columns fewer;
//   Model06: (0x04 + 1) x (0x03 + 1), divided by the address modes 0x23 / 0x22
//     ((mode & 0x0F) + 1);
//   Model08: columns (0x3008 - 0x3004 + i) / ((i + 1) / 2), i = 0x30A2, rows
//     likewise from 0x3006, 0x3002 and 0x30A6;
//   Model09: (0x3008 - 0x3004 + 1) x (0x3006 - 0x3002 + 1), halved when
//     0x3032 bins, rounded down to even.
// A new geometry takes effect when the window is committed (the group hold
// released, or the stream register written), also while streaming. Model02,
// 04, 06 and 08 append one trailer byte to each frame above revision 2.
// Model09 streams from bulk endpoint 0x82 and has its event pipe on 3.
#include <cstdint>

#include "sim/usb/sim_export.h"
#include "sim/usb/streaming_profile.h"
#include "usb/model_ids.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API DirectCmosProfile : public StreamingProfile {
  public:
    explicit DirectCmosProfile(modelids::Model model, bool variantB = false);

    std::string Name() const override;
    void Configure(CameraCore& core) override;
    bool OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                         ControlReply& reply) override;
    void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) override;
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;

    // What the sensor's identity register answers (the model's own by default).
    void SetIdentity(uint16_t value) { identity_ = value; }
    // Width and height of the frames the registers now describe.
    uint32_t Width(const CameraCore& core) const;
    uint32_t Height(const CameraCore& core) const;
    // What the frames show: an offset hash (the default: any misplaced block
    // shows), a ramp of exact values, or (ShowScene) the built-in photograph
    // lit by the exposure the host programmed.
    void SetPattern(PatternKind kind) {
        patternKind_ = kind;
        scene_ = false;
    }
    void ShowScene() { scene_ = true; }
    // The scene's window on the pixel array and its exposure, decoded from
    // the registers the host wrote.
    SceneGeometry SceneGeometryOf(const CameraCore& core) const;
    double SceneExposure(const CameraCore& core) const;
    // The last line width told by request 13 (B variant).
    uint16_t LineWidth() const { return lineWidth_; }

    static constexpr uint8_t kReqLineWidth = 13;

  protected:
    FrameStreamSpec StreamSpec(const CameraCore& core) const override;
    uint8_t ImageEndpoint() const override;

  private:
    bool IsCommit(const RegisterWrite& write) const;
    bool HasTrailer() const;

    modelids::Model model_;
    bool variantB_;
    PatternKind patternKind_ = PatternKind::kOffsetHash;
    bool scene_ = false;
    uint16_t identityReg_;
    uint16_t identity_;
    uint16_t lineWidth_ = 0;
};

}  // namespace vandrel::usbsim
