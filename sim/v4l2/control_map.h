#pragma once
// The kernel driver's side of the simulated cameras' controls: the V4L2
// controls it makes of a camera's standard UVC controls (which ones, their
// types, how values convert), and raw UVCIOC_CTRL_QUERY requests passed to
// the camera as they are. Unlike the kernel's driver, raw requests reach
// every unit, not only extension units. Everything here runs under the
// simulator lock and answers 0 or an errno.
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>

#include "sim/v4l2/sim_state.h"

namespace vandrel::v4l2sim::detail {

int QueryControl(SimCamera& camera, v4l2_queryctrl& query);
int GetControl(SimCamera& camera, v4l2_control& control);
int SetControl(SimCamera& camera, v4l2_control& control);
int RawQuery(SimCamera& camera, uvc_xu_control_query& query);

}  // namespace vandrel::v4l2sim::detail
