#pragma once
// The Windows library's socket layer and adapter list on the system itself.
#if defined(_WIN32)
#include <vector>

#include "win/adapter_list.h"
#include "win/socket_layer.h"

namespace vandrel::win {

// The process's socket layer, bound by InitSocketLayer.
SocketLayer& Win32SocketLayer();
// The first call binds ws2_32 and the adapter query; every call answers the
// first result.
HRESULT InitSocketLayer();
// The calling thread's last socket error.
int Win32LastSocketError();
// What the system reports of every adapter (empty before InitSocketLayer
// succeeded, or when the query fails).
std::vector<AdapterFacts> Win32AdapterFacts();
// enum_adapter: the usable adapters of the system.
std::vector<AdapterRecord> EnumAdapters();

}  // namespace vandrel::win
#endif
