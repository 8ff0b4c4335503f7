// The network engine of the Linux tree: the first enable starts the
// process's socket engine and registers its seam.
#include "api/open/network_engine.h"
#include "net/gige_engine.h"
#include "net/gnet.h"

namespace vandrel {

HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    const HRESULT hr = GigeEnable(callback, context);
    // Kept, like the engine, for the whole process.
    if (hr == S_OK && GlobalEngine())
        SetRunningNetworkEngine(MakeNetworkEngineSeam(*GlobalEngine()).release());
    return hr;
}

}  // namespace vandrel
