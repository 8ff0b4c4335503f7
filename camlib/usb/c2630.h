#pragma once
// C2630: cameras behind the bridge chip. Its firmware packs frames in the
// bridge layout and answers the pairing handshake with a challenge.
#include "usb/ccmos.h"

namespace vandrel {

class C2630 : public CCmos {
  public:
    using CCmos::CCmos;

    // Bridge frame assembly: short last data block and trailing zero-length blocks.
    bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot) override;
    HRESULT bCheckSelf() override;
};

}  // namespace vandrel
