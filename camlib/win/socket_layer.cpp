/*
 * Loads the socket functions and the adapter query by name, then starts Winsock. Bind remembers
 * its first outcome, and BindOnce stops at the first step that fails. started_ is set last, so
 * Bound() stays false after a partial bind.
 */
#include "win/socket_layer.h"

#include <cstdint>

#include "base/log.h"

namespace vandrel::win {

// Names pair with SocketEntry by position: index 1 is kSocketOpen and "socket". Change both
// together.
const std::array<const char*, kSocketEntryCount> kSocketEntryNames = {
    "WSAStartup", "socket",       "closesocket", "bind",     "getsockname", "connect",
    "recv",       "send",         "recvfrom",    "sendto",   "select",      "ioctlsocket",
    "setsockopt", "getsockopt",   "htons",       "ntohs",    "htonl",       "ntohl",
    "WSAIoctl",   "__WSAFDIsSet", "inet_ntoa",   "inet_addr"};

namespace {

// What WSAStartup writes back; larger than the system's record on every
// architecture.
struct alignas(8) WinsockData {
    uint8_t bytes[512];
};

}  // namespace

HRESULT SocketLayer::Bind(ModuleLoader& loader, SystemInfo& system) {
    if (!tried_) {
        // Set before the attempt, whose failure is kept like a success and not retried.
        tried_ = true;
        first_ = BindOnce(loader, system);
    }
    return first_;
}

HRESULT SocketLayer::BindOnce(ModuleLoader& loader, SystemInfo& system) {
    const auto version = system.ReportedVersion();
    if (!version || version->major < 6) return kENotImpl;
    if (!sockets_.Bind(loader, VWTEXT("ws2_32.dll"), kSocketEntryNames)) {
        VLOG_ERROR("%s: ws2_32 entry points missing", "InitSocketLayer");
        return kENotImpl;
    }
    ipHelper_ = loader.Load(VWTEXT("Iphlpapi.dll"));
    // Looked up here just to prove that the entry exists; AdapterQuery finds it again.
    if (!ipHelper_ || !loader.Find(ipHelper_, kAdapterQueryName)) {
        VLOG_ERROR("%s: %s missing", "InitSocketLayer", kAdapterQueryName);
        return kENotImpl;
    }
    WinsockData data{};
    const int started = sockets_.Get<WsaStartupFn>(kWsaStartup)(kWinsockVersion, &data);
    // WSAStartup returns its error code directly, without WSAGetLastError.
    if (started != 0) {
        VLOG_ERROR("%s: WSAStartup = %d", "InitSocketLayer", started);
        return HResultFromWin32(static_cast<DWORD>(started));
    }
    started_ = true;
    return kSOk;
}

ProcAddress SocketLayer::AdapterQuery(ModuleLoader& loader) const {
    return ipHelper_ ? loader.Find(ipHelper_, kAdapterQueryName) : nullptr;
}

}  // namespace vandrel::win
