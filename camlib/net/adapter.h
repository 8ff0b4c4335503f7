#pragma once
// The IPv4 adapters discovery is broadcast through, and where they come from.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/udp_socket.h"

namespace vandrel {

// What an adapter scan reports of one usable interface.
struct AdapterInfo {
    sockaddr_in address{};  // port 0
    std::array<uint8_t, 6> mac{};
    int32_t ifindex = 0;
    int32_t mtu = 0;
    std::string name;
};

// One usable interface with its pair of discovery sockets. Entries are held
// shared, so a camera's reference stays valid while the list changes.
struct GAdapter {
    explicit GAdapter(const AdapterInfo& info);

    sockaddr_in address{};
    std::array<uint8_t, 6> mac{};
    int32_t ifindex = 0;
    int32_t mtu = 0;
    std::string name;
    sockaddr_in broadcastTarget{};  // 255.255.255.255:59018
    UdpSocket discovery;            // bound to the address, ephemeral port, broadcast
    UdpSocket reply;                // bound to 255.255.255.255 at the discovery port

    AdapterInfo Info() const;
};

// Where the engine's adapter scans come from. The engine owns one; tests give
// it a source of their own (an adapter on loopback, say).
class AdapterSource {
  public:
    virtual ~AdapterSource() = default;
    virtual std::vector<AdapterInfo> Enumerate() = 0;
};

// The scan of this machine's interfaces: up, not loopback, not wireless, an
// IPv4 address, MTU of at least 1500, Ethernet hardware.
class SystemAdapterSource : public AdapterSource {
  public:
    std::vector<AdapterInfo> Enumerate() override;
};

// The rules of a system scan applied to what one interface reports.
struct InterfaceFacts {
    bool up = false;
    bool loopback = false;
    bool hasIpv4 = false;
    uint32_t ipv4 = 0;  // network order
    bool wireless = false;
    int32_t mtu = 0;
    uint16_t hardwareType = 0;  // 1 = Ethernet
};
bool UsableInterface(const InterfaceFacts& facts);

// Same ifindex, MAC, name and address.
bool SameAdapterExact(const AdapterInfo& a, const AdapterInfo& b);
// Same ifindex, or else same MAC, or else same name.
bool SameAdapterLoose(const AdapterInfo& a, const AdapterInfo& b);

// Opens the adapter's discovery and reply sockets; true when both exist.
bool sockpair(GAdapter& adapter);

}  // namespace vandrel
