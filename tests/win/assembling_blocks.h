#pragma once
// The device class's block rules as the Windows frame read asks them in
// tests: the plain or the bridge layout, each block assembled from its slot
// of the link.
#include "usb/frame_assembly.h"
#include "win/usb_device_link.h"
#include "win/usb_grab_loop.h"

namespace vandrel::win::test {

class AssemblingBlocks final : public GrabBlocks {
  public:
    AssemblingBlocks(UsbDeviceLink& link, bool bridge) : link_(link), bridge_(bridge) {}
    void Layout(FrameReadContext& ctx) override {
        if (bridge_)
            Calc2630(ctx);
        else
            CalcPlainLayout(ctx);
    }
    bool OnGrabPacket(FrameReadContext& ctx, uint32_t slot) override {
        const uint8_t* data = link_.SlotData(slot);
        return bridge_ ? AssembleBridgeBlock(ctx, ctx.lengths[slot], data)
                       : AssemblePlainBlock(ctx, ctx.lengths[slot], data);
    }

  private:
    UsbDeviceLink& link_;
    bool bridge_;
};

}  // namespace vandrel::win::test
