#pragma once
// C2630: cameras behind the bridge chip. Its firmware packs frames in the
// bridge layout, answers the pairing handshake with a challenge and switches
// its states with the legacy stream requests.
#include "usb/ccmos.h"

namespace vandrel {

class C2630 : public CCmos {
  public:
    using CCmos::CCmos;

    // Most times the bridge polls its bulk-stop answer after a state change.
    static constexpr int kBulkStopPolls = 100;

    // Bridge frame assembly: short last data block and trailing zero-length blocks.
    bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot) override;
    HRESULT bCheckSelf() override;
    // Modes 0 and 1 send nothing (1). Others: the request, then the bridge's
    // settling pause (old bridges) or, for mode 4, the bulk-stop poll. 0.
    HRESULT bLegacyInit(uint8_t mode) override;
    // Request 0x17 OUT, then the bulk-stop poll (its last answer) or, on the
    // oldest bridges, a 150 ms pause (0).
    HRESULT bLegacyFini() override;

  private:
    uint8_t WaitBulkStop();
};

}  // namespace vandrel
