#pragma once
// A camera with an electronic lens on its lens adapter: any camera profile
// (the generic camera by default) whose control registers 0x3001 to 0x3040
// command the simulated lens and 0x3100 to 0x3119 read it back, and whose
// event pipe carries the lens's move reports when they are due. Everything
// else is the wrapped camera's.
#include <chrono>
#include <memory>

#include "sim/usb/camera_profile.h"
#include "sim/usb/lens/sim_lens.h"
#include "sim/usb/sim_export.h"

namespace vandrel::usbsim {

class VANDREL_USBSIM_API LensAdapterProfile : public CameraProfile {
  public:
    explicit LensAdapterProfile(std::shared_ptr<CameraProfile> camera = nullptr,
                                const SimLensConfig& lens = {});

    std::string Name() const override;
    void Configure(CameraCore& core) override;
    bool OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                         ControlReply& reply) override;
    void OnRegisterWrite(CameraCore& core, const RegisterWrite& write) override;
    bool ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                      uint16_t& value) const override;
    void OnStreamChange(CameraCore& core, bool streaming) override;

    // Under the simulator lock (usbsim::Device::Access).
    SimLens& Lens() { return *lens_; }
    // The measure a frame taken now shows.
    void MeasureNow(uint32_t& count, uint64_t& sum);
    // Milliseconds on the lens's clock.
    static double NowMs();

  private:
    std::shared_ptr<CameraProfile> camera_;
    std::shared_ptr<SimLens> lens_;
};

}  // namespace vandrel::usbsim
