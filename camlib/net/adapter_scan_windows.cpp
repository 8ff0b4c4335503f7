// The adapter scan of the Windows tree: the system's adapter list through the
// bound adapter query (enum_adapter), each usable adapter as an entry.
#include <algorithm>
#include <cstring>

#include "net/adapter.h"
#include "win/win32/win32_network.h"

namespace vandrel {

std::vector<AdapterInfo> SystemAdapterSource::Enumerate() {
    std::vector<AdapterInfo> kept;
    for (const win::AdapterRecord& record : win::EnumAdapters()) {
        AdapterInfo info;
        info.address = SockAddrOf(htonl(record.ipv4), 0);
        std::copy(record.mac.begin(), record.mac.end(), info.mac.begin());
        info.ifindex = static_cast<int32_t>(record.interfaceIndex);
        info.mtu = static_cast<int32_t>(record.mtu);
        info.name = record.name;
        kept.push_back(info);
    }
    return kept;
}

}  // namespace vandrel
