#pragma once
// ImplGam: the camera object of a network camera, the generic camera object
// joined with the network device (net/gimpl.h), as the open road's network
// branch builds it.
#include <cstdint>
#include <memory>

#include "vandrelcam.h"

namespace vandrel {

class BaseImpl;
class GCam;
class Implcfg;

// The camera object over the discovered camera, seeded from its
// description; `frameBytes` is one front buffer. Null without a camera or
// without its model row. The first open is the caller's.
std::unique_ptr<BaseImpl> MakeNetworkCamera(std::shared_ptr<GCam> camera,
                                            std::unique_ptr<Implcfg> cfg, uint32_t frameBytes);

}  // namespace vandrel
