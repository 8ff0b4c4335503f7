#include "net/adapter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "base/log.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

struct InterfaceQuery {
    explicit InterfaceQuery(const char* name) {
        std::memset(&request, 0, sizeof request);
        std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    }
    ifreq request;
};

// The wireless-name query; its request record has the size and the name
// field of an ifreq (the wireless header clashes with <net/if.h>).
constexpr unsigned long kWirelessNameQuery = 0x8B01;

bool IsWireless(int fd, const char* name) {
    InterfaceQuery query(name);
    return ::ioctl(fd, kWirelessNameQuery, &query.request) == 0;
}

}  // namespace

GAdapter::GAdapter(const AdapterInfo& info)
    : address(info.address), mac(info.mac), ifindex(info.ifindex), mtu(info.mtu), name(info.name) {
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

bool UsableInterface(const InterfaceFacts& f) {
    return f.up && !f.loopback && f.hasIpv4 && f.ipv4 != 0 && !f.wireless && f.mtu >= 1500 &&
           f.hardwareType == ARPHRD_ETHER;
}

std::vector<AdapterInfo> SystemAdapterSource::Enumerate() {
    std::vector<AdapterInfo> kept;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        VLOG_DEBUG("%s: %u", "enum_adapter", 0u);
        return kept;
    }
    UdpSocket probe = NewUdpSocket(false);
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || !it->ifa_name || it->ifa_addr->sa_family != AF_INET) continue;
        InterfaceFacts facts;
        facts.up = it->ifa_flags & IFF_UP;
        facts.loopback = it->ifa_flags & IFF_LOOPBACK;
        facts.hasIpv4 = true;
        facts.ipv4 = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
        if (!facts.up || facts.loopback || facts.ipv4 == 0 || !probe.valid()) continue;
        facts.wireless = IsWireless(probe.fd(), it->ifa_name);
        InterfaceQuery mtu(it->ifa_name);
        if (::ioctl(probe.fd(), SIOCGIFMTU, &mtu.request) != 0) continue;
        facts.mtu = mtu.request.ifr_mtu;
        InterfaceQuery hw(it->ifa_name);
        if (::ioctl(probe.fd(), SIOCGIFHWADDR, &hw.request) != 0) continue;
        facts.hardwareType = hw.request.ifr_hwaddr.sa_family;
        if (!UsableInterface(facts)) continue;

        AdapterInfo info;
        info.address = *reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        info.address.sin_port = 0;
        std::memcpy(info.mac.data(), hw.request.ifr_hwaddr.sa_data, 6);
        info.ifindex = static_cast<int32_t>(::if_nametoindex(it->ifa_name));
        info.mtu = facts.mtu;
        info.name = it->ifa_name;
        kept.push_back(info);
    }
    ::freeifaddrs(list);
    VLOG_DEBUG("%s: %u", "enum_adapter", static_cast<unsigned>(kept.size()));
    return kept;
}

bool SameAdapterExact(const AdapterInfo& a, const AdapterInfo& b) {
    return a.ifindex == b.ifindex && a.mac == b.mac && a.name == b.name &&
           a.address.sin_addr.s_addr == b.address.sin_addr.s_addr;
}

bool SameAdapterLoose(const AdapterInfo& a, const AdapterInfo& b) {
    return a.ifindex == b.ifindex || a.mac == b.mac || a.name == b.name;
}

bool sockpair(GAdapter& adapter) {
    adapter.discovery = NewUdpSocket(true);
    if (adapter.discovery.valid()) socksetopt(adapter.discovery.fd(), SO_REUSEADDR, 1);
    if (!adapter.discovery.valid() ||
        ::bind(adapter.discovery.fd(), reinterpret_cast<const sockaddr*>(&adapter.address),
               sizeof adapter.address) != 0) {
        VLOG_ERROR("%s: errno = %u", "socknew", static_cast<unsigned>(errno));
        adapter.discovery.Close();
        adapter.reply.Close();
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(adapter.discovery.fd(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        VLOG_ERROR("%s: errno = %u", "sockpair", static_cast<unsigned>(errno));
        adapter.discovery.Close();
        return false;
    }
    adapter.reply = NewUdpSocket(false);
    const sockaddr_in replyAddress = SockAddrOf(INADDR_BROADCAST, ntohs(bound.sin_port));
    if (adapter.reply.valid()) socksetopt(adapter.reply.fd(), SO_REUSEADDR, 1);
    if (!adapter.reply.valid() ||
        ::bind(adapter.reply.fd(), reinterpret_cast<const sockaddr*>(&replyAddress),
               sizeof replyAddress) != 0) {
        VLOG_ERROR("%s: errno = %u", "sockpair", static_cast<unsigned>(errno));
        adapter.reply.Close();
        adapter.discovery.Close();
        return false;
    }
    return true;
}

}  // namespace vandrel
