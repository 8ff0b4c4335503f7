/*
 * Opens a USB accessory by polling its FPGA until it answers the ready value, then keeps the
 * version word that GetFpgaVersion later hands out from memory. The result of the version read
 * becomes the result of the open, and a frame read fails at once because there is no image source.
 */
#include "models/accessory/model36.h"

#include "base/clock.h"
#include "base/private_flags.h"

namespace vandrel {

using namespace model36;

CModel36::CModel36(const char* identifier, const OrvixcamModelInfo* info, Implcfg* settings,
                   ModelPipeline& pipeline)
    : CCmos(pipeline.ResolutionByte(), kTransferBytes, kEndpoint, info, settings, identifier,
            kTransfers, 0),
      pipeline_(pipeline) {}

HRESULT CModel36::OpenSequence() {
    const HRESULT opened = bOpenUSB(true);
    if (opened < 0) return opened;
    const uint32_t start = ClockGetTime();
    // The sleep comes before the first read and the time limit is tested after a read, so an
    // answer on the last poll still counts.
    for (;;) {
        SleepMs(kReadyPollMs);
        uint16_t ready = 0;
        bReadFPGA(kReadyRegister, &ready);  // its result does not matter, only the value
        // The private switch 0x80000 also takes an FPGA of another answer as ready.
        if (ready == kReadyValue || (PrivateFlags() & kFlagIgnoreStoredSettings)) {
            uint16_t version = 0;
            const HRESULT hr = bReadFPGA(kVersionRegister, &version);
            if (hr >= 0) fpgaWord_ = version;
            return hr;
        }
        if (ClockElapsed(start, ClockGetTime()) > kReadyLimitMs) return VANDRELCAM_E_GEN_FAILURE;
    }
}

int32_t CModel36::ReadRawFrame(uint8_t*, int32_t, int32_t, const DeviceRect*, const RunFlag*) {
    return -1;
}

HRESULT CModel36::GetFpgaVersion(uint16_t* version) {
    if (!version) return E_POINTER;
    *version = fpgaWord_;
    return S_OK;
}

}  // namespace vandrel
