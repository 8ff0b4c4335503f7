#pragma once
// The sysfs-like folder of the simulated cameras under the root that stands
// for "/": per camera a USB device folder (idVendor, idProduct, product,
// busnum, devnum, descriptors), its video-control interface folder
// (bInterfaceClass 0e ...) with the video nodes (name, index, dev, device)
// below it, links to each node from sys/class/video4linux, and the device
// nodes dev/videoN. A camera's folders are written before its nodes appear
// and its nodes go before its folders, so a program that watches dev/ sees
// complete cameras only.
#include <string>

#include "sim/v4l2/sim_state.h"

namespace vandrel::v4l2sim::detail {

// The root: VANDREL_V4L2_ROOT, or a folder made (and the variable set) when
// it is unset; the second is whether it was made here.
std::pair<std::string, bool> PrepareRoot();
void RemoveRoot(const std::string& root);

void WriteCamera(const std::string& root, const SimCamera& camera);
void RemoveCamera(const std::string& root, const SimCamera& camera);

// The device node path of /dev/videoN.
std::string NodePath(const std::string& root, int videoNumber);

}  // namespace vandrel::v4l2sim::detail
