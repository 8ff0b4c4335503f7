// Any text as a camera identifier given to the open: the marker, the
// identifier's normal form, the network test and the open parameters.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/open/camera_id.h"
#include "base/private_flags.h"
#include "settings/implcfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only the parameters are under test here; the stores have targets of their own.
    vandrel::g_privateFlags |= vandrel::kFlagIgnoreStoredSettings;
    const std::string id(reinterpret_cast<const char*>(data), size);
    vandrel::NormalizeId(id.c_str());
    const vandrel::OpenRequest request = vandrel::SplitOpenId(id.c_str());
    vandrel::IsNetworkId(request.id);
    vandrel::Implcfg cfg("Model06", request.params.c_str());
    cfg.getSwitch();
    return 0;
}
