#pragma once
// The socket layer of the Windows library, bound at run time: the library
// does not link the socket library, it binds its functions by name once,
// when the host first switches network cameras on, and keeps them for the
// life of the process. All or nothing: a missing library or entry point
// binds nothing, and the network cameras stay off in that process.
#include <array>

#include "win/module_binding.h"
#include "win/system_info.h"

namespace vandrel::win {

// The entries of "ws2_32.dll", in table order.
enum SocketEntry : size_t {
    kWsaStartup,
    kSocketOpen,
    kCloseSocket,
    kSocketBind,
    kGetSockName,
    kSocketConnect,
    kSocketRecv,
    kSocketSend,
    kRecvFrom,
    kSendTo,
    kSocketSelect,
    kIoctlSocket,
    kSetSockOpt,
    kGetSockOpt,
    kHtons,
    kNtohs,
    kHtonl,
    kNtohl,
    kWsaIoctl,
    kWsaFdIsSet,
    kInetNtoa,
    kInetAddr,
    kSocketEntryCount
};
extern const std::array<const char*, kSocketEntryCount> kSocketEntryNames;
// The adapter query of "Iphlpapi.dll".
inline constexpr const char* kAdapterQueryName = "GetAdaptersAddresses";

// The version WSAStartup is asked for: 2.2.
constexpr WORD kWinsockVersion = 0x0202;

using WsaStartupFn = int(VANDREL_WINAPI*)(WORD version, void* data);

class SocketLayer {
  public:
    // InitSocketLayer's binding: E_NOTIMPL below system version 6, or when a
    // library or an entry point (the adapter query included) is missing;
    // WSAStartup's failure as an HRESULT; 0 when bound. Only the first call
    // binds; every later one answers the first result.
    HRESULT Bind(ModuleLoader& loader, SystemInfo& system);
    bool Bound() const { return sockets_.Bound() && started_; }

    template <typename Fn>
    Fn Get(SocketEntry entry) const {
        return sockets_.Get<Fn>(entry);
    }
    // The adapter query, looked up again at each enumeration; null when missing.
    ProcAddress AdapterQuery(ModuleLoader& loader) const;

  private:
    HRESULT BindOnce(ModuleLoader& loader, SystemInfo& system);

    BoundTable<kSocketEntryCount> sockets_;
    ModuleHandle ipHelper_ = nullptr;
    bool started_ = false;
    bool tried_ = false;
    HRESULT first_ = kSOk;
};

}  // namespace vandrel::win
