// The Windows tree has no packet ring: its fast path is the packet driver,
// and a stream engine there always reads its UDP socket. Open answers none,
// so no ring object ever exists and its members are never reached.
#include "net/packet_ring.h"

namespace vandrel {

std::unique_ptr<PacketRing> PacketRing::Open(int, const UdpFlow&, size_t) { return nullptr; }

PacketRing::~PacketRing() = default;
bool PacketRing::Wait(int) const { return false; }
bool PacketRing::NextBlock() { return false; }
void PacketRing::EndBlock() {}
void PacketRing::ReturnUnused() {}
uint32_t PacketRing::TakeDrops() const { return 0; }

bool MuteSocket(int) { return false; }
void UnmuteSocket(int) {}

}  // namespace vandrel
