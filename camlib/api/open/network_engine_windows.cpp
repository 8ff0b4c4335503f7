// The network engine of the Windows tree: its first enable binds the socket
// layer at run time (InitSocketLayer), then starts the process's socket
// engine on it, its streams trying the packet driver first. The enable entry answers the binding's
// or the start's result the first time; later calls answer 1 after a first call that succeeded and
// the same failure after one that did not.
#include <atomic>
#include <mutex>

#include "api/open/network_engine.h"
#include "net/gige_engine.h"
#include "net/gnet.h"
#include "net/stream_driver.h"
#include "win/packet_driver_stream.h"
#include "win/win32/win32_network.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

// The enable calls, and the first one's result; the first call's binding
// ends before any later call answers.
std::mutex g_enableMutex;
std::atomic<int> g_enableCalls{0};
std::atomic<HRESULT> g_firstEnable{S_OK};

}  // namespace

HRESULT EnableNetworkEngine(PVANDRELCAM_HOTPLUG_CALLBACK callback, void* context) {
    std::lock_guard<std::mutex> lock(g_enableMutex);
    if (g_enableCalls.fetch_add(1) != 0) return g_firstEnable < 0 ? g_firstEnable.load() : 1;
    HRESULT hr = win::InitSocketLayer();
    // Streams try the packet driver first, and take the sockets without it.
    if (hr >= 0)
        SetStreamDriverMaker(win::PacketDriverMaker(win::Win32DeviceIo(), win::Win32Events()));
    if (hr >= 0) hr = GigeEnable(callback, context);
    if (hr < 0) {
        g_firstEnable = hr;
        return hr;
    }
    // Kept, like the engine, for the whole process.
    if (GlobalEngine()) SetRunningNetworkEngine(MakeNetworkEngineSeam(*GlobalEngine()).release());
    return S_OK;
}

void StopNetworkEngineWithin(uint32_t waitMs) {
    if (g_enableCalls.load() == 0 || g_firstEnable.load() < 0) return;
    GigeStopWithin(waitMs);
}

}  // namespace vandrel
