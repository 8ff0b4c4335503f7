#pragma once
// The simulated cameras' own values: what each kind of camera holds in its
// controls and tunnel when plugged, and which of them light its picture.
// Cameras with a dralix tunnel keep the exposure time in milliseconds in
// their brightness control and the gain in hundredths in their gain control;
// a penvok camera keeps the time in milliseconds at tunnel index 12 and a
// gain code (eighths above 1) at index 14; a camera without a tunnel keeps
// the time in 100 us units in its exposure control and the gain in
// hundredths.
#include <memory>

#include "sim/v4l2/sim_state.h"

namespace vandrel::v4l2sim::detail {

std::shared_ptr<SimCamera> MakeCamera(const CameraSpec& spec, uint32_t number);

}  // namespace vandrel::v4l2sim::detail
