#pragma once
// What the camera object asks of the lens and autofocus controller of an
// autofocus camera. The host's values are stored for the controller's own
// thread to apply; the records are copies of what the controller keeps. The
// controller lives from the lazy device open to Close; its destructor ends
// and joins its thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "api/camera/camera_interfaces.h"
#include "vandrelcam.h"

namespace vandrel {

class LensPort {
  public:
    virtual ~LensPort() = default;

    // Requested and present mode (0 to 4); the scan position and the two
    // step counters start again.
    virtual void SetMode(uint32_t mode) = 0;
    virtual void GetState(OrvixcamAFState& state) const = 0;
    virtual void SetAperture(uint8_t aperture) = 0;
    virtual void SetFocusPosition(int32_t position) = 0;
    // The focus window the camera was told, in pixels of the current
    // resolution, or the automatic one.
    virtual void SetFocusWindow(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual void SetAutomaticWindow() = 0;
    virtual void GetInfo(OrvixcamLensInfo& info) const = 0;

    // A lens record the event thread read from the camera (the move report
    // of the focus motor).
    virtual void PutLensRecord(const uint8_t* record, size_t length) = 0;
    // The grab thread's focus measure of a good frame.
    virtual void PutFocusMeasure(uint32_t count, uint32_t sequence, double average) = 0;
};

// Builds the controller of an autofocus camera on its lens registers.
using LensMaker = std::unique_ptr<LensPort> (*)(IAF& registers, const OrvixcamModelInfo* model);

// The maker the lazy device open uses, at first the library's own lens
// controller; none installed: no camera gets a controller (the lens
// operations answer 0x80004001).
void SetLensMaker(LensMaker maker);
LensMaker InstalledLensMaker();

// The library's lens controller on the camera's lens registers; its thread
// runs until the controller is destroyed.
std::unique_ptr<LensPort> MakeLensController(IAF& registers, const OrvixcamModelInfo* model);

}  // namespace vandrel
