/*
 * Lens traffic is split off from a wrapped camera profile: control registers in the lens ranges go
 * to a SimLens, and the remaining profile calls are passed to the camera. The adapter and its
 * ReportSource share that one lens, so a move commanded by a register write can later surface as a
 * report on the event pipe. The lens calls here take their time from NowMs, which keeps them on
 * one clock.
 */
#include "sim/usb/profiles/lens_adapter_profile.h"

#include <cstring>

#include "control/lens/lens_codes.h"
#include "sim/usb/camera_core.h"

namespace vandrel::usbsim {
namespace {

using namespace vandrel::lens;

// The event pipe's data when no record is queued: the next due move report.
class ReportSource : public BulkSource {
  public:
    explicit ReportSource(std::shared_ptr<SimLens> lens) : lens_(std::move(lens)) {}
    BulkFill Fill(uint8_t* buffer, size_t capacity) override {
        uint8_t report[kReportBytes];
        // The capacity test comes first, so no report is taken from the lens for a buffer that
        // cannot hold it.
        if (capacity < kReportBytes || !lens_->TakeReport(LensAdapterProfile::NowMs(), report))
            return {};
        std::memcpy(buffer, report, kReportBytes);
        BulkFill fill;
        fill.ready = true;
        fill.length = kReportBytes;
        return fill;
    }

  private:
    std::shared_ptr<SimLens> lens_;
};

}  // namespace

// A null camera is replaced here, so the other methods use camera_ without a check.
LensAdapterProfile::LensAdapterProfile(std::shared_ptr<CameraProfile> camera,
                                       const SimLensConfig& lens)
    : camera_(camera ? std::move(camera) : std::make_shared<CameraProfile>()),
      lens_(std::make_shared<SimLens>(lens)) {}

double LensAdapterProfile::NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string LensAdapterProfile::Name() const {
    return camera_->Name() + " with lens";
}

void LensAdapterProfile::Configure(CameraCore& core) {
    camera_->Configure(core);
    // 0x80 is the USB direction bit for IN endpoints. The camera is configured first, so an event
    // pipe it sets is the one used here.
    core.AttachSource(static_cast<uint8_t>(0x80 | core.Config().eventPipe),
                      std::make_shared<ReportSource>(lens_));
}

bool LensAdapterProfile::OnVendorRequest(CameraCore& core, const Setup& setup, uint8_t* data,
                                         ControlReply& reply) {
    return camera_->OnVendorRequest(core, setup, data, reply);
}

void LensAdapterProfile::OnRegisterWrite(CameraCore& core, const RegisterWrite& write) {
    if (write.space == RegisterSpace::kControl && write.reg >= kFirstWrite &&
        write.reg <= kLastWrite)
        lens_->Write(write.reg, write.value, NowMs());
    // The camera sees lens writes too, whereas a read in the lens range stops at the lens.
    camera_->OnRegisterWrite(core, write);
}

bool LensAdapterProfile::ReadRegister(const CameraCore& core, RegisterSpace space, uint16_t reg,
                                      uint16_t& value) const {
    if (space == RegisterSpace::kControl && reg >= kFirstRead && reg <= kLastRead) {
        value = lens_->Read(reg, NowMs());
        return true;
    }
    return camera_->ReadRegister(core, space, reg, value);
}

void LensAdapterProfile::OnStreamChange(CameraCore& core, bool streaming) {
    camera_->OnStreamChange(core, streaming);
}

void LensAdapterProfile::MeasureNow(uint32_t& count, uint64_t& sum) {
    lens_->Measure(NowMs(), count, sum);
}

}  // namespace vandrel::usbsim
