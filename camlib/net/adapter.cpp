/*
 * Describes a network adapter, compares two descriptions and opens the adapter's pair of discovery
 * sockets. The first socket binds to the adapter's address on a port the system picks; the second
 * binds to the broadcast address on that same port, so replies broadcast to it can be received
 * too.
 */
#include "net/adapter.h"

#include "base/log.h"
#include "net/net_protocol.h"

namespace vandrel {

GAdapter::GAdapter(const AdapterInfo& info)
    : address(info.address), mac(info.mac), ifindex(info.ifindex), mtu(info.mtu), name(info.name) {
    // Port 0 lets the bind in sockpair choose a free port.
    address.sin_port = 0;
    broadcastTarget = SockAddrOf(INADDR_BROADCAST, netproto::kDiscoveryPort);
}

AdapterInfo GAdapter::Info() const {
    AdapterInfo info;
    info.address = address;
    info.mac = mac;
    info.ifindex = ifindex;
    info.mtu = mtu;
    info.name = name;
    return info;
}

// The MTU and port are not compared. After an address change on the same interface this test fails
// while SameAdapterLoose still matches.
bool SameAdapterExact(const AdapterInfo& a, const AdapterInfo& b) {
    return a.ifindex == b.ifindex && a.mac == b.mac && a.name == b.name &&
           a.address.sin_addr.s_addr == b.address.sin_addr.s_addr;
}

bool SameAdapterLoose(const AdapterInfo& a, const AdapterInfo& b) {
    return a.ifindex == b.ifindex || a.mac == b.mac || a.name == b.name;
}

// On true both sockets are open and bound; on false the discovery socket is closed.
bool sockpair(GAdapter& adapter) {
    adapter.discovery = NewUdpSocket(true);
    if (adapter.discovery.valid())
        socksetopt(adapter.discovery.fd(), SocketOption::kReuseAddress, 1);
    if (!adapter.discovery.valid() ||
        socket_calls::Bind(adapter.discovery.fd(), adapter.address) != 0) {
        VLOG_ERROR("%s: errno = %u", "socknew", static_cast<unsigned>(socket_calls::LastError()));
        adapter.discovery.Close();
        adapter.reply.Close();
        return false;
    }
    // The chosen port is known only after the bind, and the reply socket needs it.
    sockaddr_in bound{};
    if (socket_calls::LocalAddress(adapter.discovery.fd(), bound) != 0) {
        VLOG_ERROR("%s: errno = %u", "sockpair", static_cast<unsigned>(socket_calls::LastError()));
        adapter.discovery.Close();
        return false;
    }
    adapter.reply = NewUdpSocket(false);
    const sockaddr_in replyAddress = SockAddrOf(INADDR_BROADCAST, ntohs(bound.sin_port));
    if (adapter.reply.valid()) socksetopt(adapter.reply.fd(), SocketOption::kReuseAddress, 1);
    if (!adapter.reply.valid() || socket_calls::Bind(adapter.reply.fd(), replyAddress) != 0) {
        VLOG_ERROR("%s: errno = %u", "sockpair", static_cast<unsigned>(socket_calls::LastError()));
        adapter.reply.Close();
        adapter.discovery.Close();
        return false;
    }
    return true;
}

}  // namespace vandrel
