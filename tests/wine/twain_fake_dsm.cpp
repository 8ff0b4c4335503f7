// A data source manager for the data source's Wine test: it answers every
// call with success and remembers what it was sent.
#include <windows.h>

#include <mutex>
#include <vector>

#include "tests/wine/twain_fake_dsm.h"
#include "twain/protocol/twain_protocol.h"

namespace {

std::mutex g_mutex;
std::vector<FakeDsmCall> g_calls;

}  // namespace

using namespace vandrel::twain;

extern "C" __declspec(dllexport) TW_UINT16
    DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
              TW_UINT16 msg, TW_MEMREF) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({origin ? origin->Id : 0, destination ? destination->Id : 0, dg, dat, msg});
    return TWRC_SUCCESS;
}

extern "C" __declspec(dllexport) int FakeDsm_TakeCalls(FakeDsmCall* out, int max) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const int count = static_cast<int>(g_calls.size());
    for (int i = 0; i < count && i < max; ++i) out[i] = g_calls[i];
    g_calls.clear();
    return count;
}
