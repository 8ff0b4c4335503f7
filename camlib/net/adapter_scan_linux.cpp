// The adapter scan of the Linux tree: the interface list and the per-interface
// queries of the system.
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>

#include "base/log.h"
#include "net/adapter.h"

namespace vandrel {
namespace {

// Holds one ifreq for one ioctl. The kernel writes its answer into a union inside the record,
// where MTU and hardware address share storage, so Enumerate builds a new query for each question.
struct InterfaceQuery {
    explicit InterfaceQuery(const char* name) {
        std::memset(&request, 0, sizeof request);
        // Copying at most IFNAMSIZ - 1 characters into zeroed memory keeps the name terminated
        // even when it is cut.
        std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    }
    ifreq request;
};

// The wireless-name query; its request record has the size and the name
// field of an ifreq (the wireless header clashes with <net/if.h>).
constexpr unsigned long kWirelessNameQuery = 0x8B01;

// Only the success of the call counts, not the name it returns. Any failure reads as "not
// wireless".
bool IsWireless(int fd, const char* name) {
    InterfaceQuery query(name);
    return ::ioctl(fd, kWirelessNameQuery, &query.request) == 0;
}

}  // namespace

// Repeats tests Enumerate has already made, so the full rule stands here without system calls. An
// MTU of 1500 passes, 1499 does not.
bool UsableInterface(const InterfaceFacts& f) {
    return f.up && !f.loopback && f.hasIpv4 && f.ipv4 != 0 && !f.wireless && f.mtu >= 1500 &&
           f.hardwareType == ARPHRD_ETHER;
}

// getifaddrs lists one record per address, so an interface with two IPv4 addresses yields two
// entries with the same ifindex and MAC.
std::vector<AdapterInfo> SystemAdapterSource::Enumerate() {
    std::vector<AdapterInfo> kept;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        VLOG_DEBUG("%s: %u", "enum_adapter", 0u);
        return kept;
    }
    // Serves only as a descriptor for the ioctl calls; nothing is sent through it. If it is
    // invalid, the loop skips each interface and the scan comes back empty.
    UdpSocket probe = NewUdpSocket(false);
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // ifa_addr is null for an interface without an address, so it is tested before the family
        // is read.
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
        // sa_data holds a six-byte MAC here because UsableInterface has already required Ethernet
        // hardware.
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

}  // namespace vandrel
