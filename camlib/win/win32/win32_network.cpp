/*
 * Holds the process's one socket layer and reads the network adapters through it. InitSocketLayer
 * binds the layer first; Win32AdapterFacts then takes the adapter query from it, has a buffer
 * filled with the system's linked list and copies each node into an AdapterFacts. EnumAdapters
 * hands those facts to UsableAdapters. The static checks stop the build if the layer's own
 * constants or structures part from the system's.
 */
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off: iphlpapi.h needs the socket headers first
#include <iphlpapi.h>
// clang-format on

#include <cstddef>

#include "win/bound_sockets.h"
#include "win/win32/win32_network.h"
#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

// Our socket words (win/bound_sockets.h) against the system's.
static_assert(sizeof(SocketHandle) == sizeof(SOCKET) && kInvalidSocket == INVALID_SOCKET);
static_assert(sizeof(SocketAddressV4) == sizeof(sockaddr_in));
static_assert(offsetof(SocketAddressV4, port) == offsetof(sockaddr_in, sin_port));
static_assert(offsetof(SocketAddressV4, address) == offsetof(sockaddr_in, sin_addr));
static_assert(kSolSocket == SOL_SOCKET && kSoBroadcast == SO_BROADCAST &&
              kSoReceiveBuffer == SO_RCVBUF && kSocketError == SOCKET_ERROR);
static_assert(kFionbio == static_cast<LONG>(FIONBIO) && kWsaWouldBlock == WSAEWOULDBLOCK);
static_assert(kSoReuseAddress == SO_REUSEADDR && kSoSendBuffer == SO_SNDBUF);
static_assert(kWsaInterrupted == WSAEINTR && kWsaMessageSize == WSAEMSGSIZE &&
              kWsaConnectionReset == WSAECONNRESET);
// FD_SETSIZE sets the length of fd_set's array, so defining it differently before winsock2.h is
// included would fail here.
static_assert(sizeof(SelectSet) == sizeof(fd_set) && kSelectSetSize == FD_SETSIZE &&
              offsetof(SelectSet, sockets) == offsetof(fd_set, fd_array));

// GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_SKIP_FRIENDLY_NAME.
constexpr ULONG kAdapterQueryFlags = 0x28;

using AdapterQueryFn = ULONG(WINAPI*)(ULONG family, ULONG flags, void* reserved, void* addresses,
                                      ULONG* size);

// Copies the values out of one node, since the node and the lists and strings it points to live in
// the query's buffer and the result outlasts that buffer.
AdapterFacts FactsOf(const IP_ADAPTER_ADDRESSES& a) {
    AdapterFacts facts;
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a.FirstUnicastAddress; u; u = u->Next) {
        const SOCKADDR* address = u->Address.lpSockaddr;
        if (!address) continue;
        // An address of another family, such as IPv6, is kept with its family and an ipv4 of 0.
        UnicastAddress entry{static_cast<uint16_t>(address->sa_family), 0};
        if (address->sa_family == AF_INET) {
            // Network order, read byte by byte (the socket library is not linked).
            const auto* b = reinterpret_cast<const uint8_t*>(
                &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
            entry.ipv4 = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
        }
        facts.unicast.push_back(entry);
    }
    facts.mtu = a.Mtu;
    facts.hardwareLength = a.PhysicalAddressLength;
    // hardwareLength above keeps the length the system reported, so the copy has its own bound,
    // the size of the array.
    for (ULONG i = 0; i < a.PhysicalAddressLength && i < sizeof facts.hardware; ++i)
        facts.hardware[i] = a.PhysicalAddress[i];
    facts.interfaceType = a.IfType;
    facts.operationalStatus = static_cast<uint32_t>(a.OperStatus);
    facts.interfaceIndex = a.IfIndex;
    facts.name = a.AdapterName ? a.AdapterName : "";
    return facts;
}

}  // namespace

SocketLayer& Win32SocketLayer() {
    static SocketLayer* layer = new SocketLayer;
    return *layer;
}

HRESULT InitSocketLayer() {
    return Win32SocketLayer().Bind(Win32ModuleLoader(), Win32SystemInfo());
}

// Call it on the same thread right after the failing socket call, as a later system call may
// overwrite the value.
int Win32LastSocketError() {
    // The socket library keeps its error as the thread's last error.
    return static_cast<int>(GetLastError());
}

std::vector<AdapterFacts> Win32AdapterFacts() {
    const auto query =
        reinterpret_cast<AdapterQueryFn>(Win32SocketLayer().AdapterQuery(Win32ModuleLoader()));
    if (!query) return {};
    // The lambda fixes the family and flags and leaves only buffer and size open. AF_UNSPEC asks
    // for IPv4 and IPv6 addresses alike.
    const auto buffer = QueryAdapterBuffer([query](void* addresses, ULONG* size) {
        return query(AF_UNSPEC, kAdapterQueryFlags, nullptr, addresses, size);
    });
    std::vector<AdapterFacts> adapters;
    if (!buffer) return adapters;
    // The nodes are linked by pointers into the buffer, which must therefore live until the loop
    // ends.
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer->data()); a; a = a->Next)
        adapters.push_back(FactsOf(*a));
    return adapters;
}

std::vector<AdapterRecord> EnumAdapters() {
    return UsableAdapters(Win32AdapterFacts());
}

}  // namespace vandrel::win
#endif
