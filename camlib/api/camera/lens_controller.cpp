// The library's lens controller joined to the camera object: its commands go
// through the camera's lens registers, its lens names come from the lens
// table, and it lives on the real clock.
#include <memory>

#include "api/camera/lens_port.h"
#include "api/models/lens_table.h"
#include "control/lens/lens_control.h"

namespace vandrel {
namespace {

class RegisterLink : public lens::LensLink {
  public:
    explicit RegisterLink(IAF& registers) : registers_(registers) {}
    HRESULT Write(uint16_t code, uint16_t value) override {
        return registers_.AfWrite(code, value);
    }
    HRESULT Read(uint16_t code, uint16_t* value) override { return registers_.AfRead(code, value); }

  private:
    IAF& registers_;
};

const char* LensNameOf(uint16_t id) {
    const LensEntry* entry = FindLens(id);
    return entry ? entry->name : nullptr;
}

class LensController : public LensPort {
  public:
    explicit LensController(IAF& registers)
        : link_(registers), control_(link_, lens::SystemLensTiming(), &LensNameOf) {
        control_.Start();
    }

    void SetMode(uint32_t mode) override { control_.SetMode(mode); }
    void GetState(OrvixcamAFState& state) const override { state = control_.State(); }
    void SetAperture(uint8_t aperture) override { control_.SetAperture(aperture); }
    void SetFocusPosition(int32_t position) override { control_.SetFocusPosition(position); }
    void SetFocusWindow(uint32_t, uint32_t, uint32_t, uint32_t) override {
        control_.SetFocusWindow();
    }
    void SetAutomaticWindow() override { control_.SetAutomaticWindow(); }
    void GetInfo(OrvixcamLensInfo& info) const override { info = control_.Info(); }
    void PutLensRecord(const uint8_t* record, size_t length) override {
        control_.PutMoveReport(record, length);
    }
    void PutFocusMeasure(uint32_t count, uint32_t sequence, double average) override {
        control_.PutFocusMeasure(count, sequence, average);
    }

  private:
    RegisterLink link_;
    lens::LensControl control_;  // joins its thread before the link goes
};

}  // namespace

std::unique_ptr<LensPort> MakeLensController(IAF& registers, const OrvixcamModelInfo*) {
    return std::make_unique<LensController>(registers);
}

}  // namespace vandrel
