#include "usb/c2630.h"

#include "usb/frame_assembly.h"
#include "usb/self_check.h"

namespace vandrel {

bool C2630::OnGrabPacket(FrameReadContext& ctx, uint32_t slot) {
    return AssembleBridgeBlock(ctx, ctx.lengths[slot], Buffer(slot).data());
}

HRESULT C2630::bCheckSelf() {
    return CheckSelfWithChallenge(*this);
}

}  // namespace vandrel
