#pragma once
// The simulated cameras of family B groups L, S1 and S2 (Model10, Model11,
// Model12, Model15, Model17, Model18, Model19, Model20) and of Model25 and
// Model26, whose sensor the host programs directly. They stream from bulk
// endpoint 0x82 (event pipe 3), and their frame geometry follows the readout
// window the host wrote, so a wrong register list shows up as a frame of the
// wrong length:
//   Model10, 11, 12, 26: the output size registers 0x034C x 0x034E; Model26's
//     second variant drops four columns of each line once told the
//     resolution (request 0x2F) whose width that leaves;
//   Model15, 17, 18, 25: (0x04 + 1) x (0x03 + 1), divided by the address
//     modes 0x23 / 0x22 ((mode & 0x0F) + 1);
//   Model19: 0x04 x 0x03, divided by its read mode 0x20 (bits 2..3 two,
//     bits 4..5 four);
//   Model20: 0x3208/0x3209 x 0x320A/0x320B.
// A new geometry takes effect when the window is committed (the group hold
// released; 0x06 or 0x23; 0x20; 0x3213 or 0x320B), also while streaming.
// Model10, 11, 12 show 0x2Cxx and Model26 0x2Exx in register 0x0000 (what a
// test sets, else that); Model26 answers request 0x2E with its variant.
// With ShowScene the frames show the built-in photograph through the window
// and the exposure (rows, line length and clock, gain) the host wrote.
#include <cstdint>

#include "sim/usb/sim_export.h"
#include "sim/usb/streaming_profile.h"
#include "usb/model_ids.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API DirectSensorProfile : public StreamingProfile {
  public:
    // `secondVariant`: Model26's second hardware variant.
    explicit DirectSensorProfile(modelids::Model model, bool secondVariant = false);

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
    // What the frames show: an offset hash (the default), a ramp, or
    // (ShowScene) the built-in photograph lit by the exposure programmed.
    void SetPattern(PatternKind kind) {
        patternKind_ = kind;
        scene_ = false;
    }
    void ShowScene() { scene_ = true; }
    SceneGeometry SceneGeometryOf(const CameraCore& core) const;
    double SceneExposure(const CameraCore& core) const;
    // Model26: the resolution index last told by request 0x2F (-1: never).
    int ToldResolution() const { return toldResolution_; }
    // Model19: the speed value last sent with request 0x0A (1 to 3).
    uint16_t SpeedValue() const { return speedValue_; }

    static constexpr uint8_t kReqVariant = 0x2E;
    static constexpr uint8_t kReqResolution = 0x2F;
    static constexpr uint8_t kReqSpeed = 0x0A;

  protected:
    FrameStreamSpec StreamSpec(const CameraCore& core) const override;
    uint8_t ImageEndpoint() const override { return 0x82; }

  private:
    // How the model's window registers read.
    enum class Window : uint8_t { kOutputSize, kRowColumn, kPaged, kSizeRegisters };

    bool IsCommit(const RegisterWrite& write) const;
    // Model26's second variant drops its extra columns.
    uint32_t DroppedColumns(const CameraCore& core) const;

    modelids::Model model_;
    bool secondVariant_;
    Window window_;
    uint16_t identity_;
    int toldResolution_ = -1;
    uint16_t speedValue_ = 3;
    PatternKind patternKind_ = PatternKind::kOffsetHash;
    bool scene_ = false;
};

}  // namespace vandrel::usbsim
