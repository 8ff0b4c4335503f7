// The stream engine over a stream driver: the driver is asked for when the
// engine is made and bound once the data socket is there; the receive
// thread then runs the driver's loop between the start and stop datagrams,
// and the driver's frames go to the camera side as socket-read ones do.
#include "base/log.h"
#include "net/gcam.h"
#include "net/geng.h"
#include "net/net_protocol.h"

namespace vandrel {
namespace {

namespace np = netproto;

constexpr uint32_t kFatalDriver = 1;

uint32_t HostOrderAddress(const std::string& ip) {
    const sockaddr_in a = MakeSockAddr(ip.c_str(), 0);
    return a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
}

}  // namespace

void GEng::OpenDriver(const GCam& camera, uint8_t format, uint64_t frameBytes) {
    const GDesc& desc = camera.desc();
    if (!camera.adapter()) return;
    StreamDriverSetup setup;
    if (resolution_ < desc.res.size()) {
        setup.width = desc.res[resolution_].width;
        setup.height = desc.res[resolution_].height;
    }
    setup.eightBit = format == 0;
    setup.extra = desc.extrabytes;
    setup.frameBytes = frameBytes;
    setup.payload = payloadSize_;
    setup.largestDatagram = packetSize_;
    setup.headerOffset = desc.hsizeCode == 1;
    setup.headerLength = camera.hsize();
    setup.session = sid_;
    setup.adapterMac = camera.adapter()->mac;
    setup.cameraMac = desc.mac;
    setup.cameraIp = HostOrderAddress(desc.ip);
    setup.cameraPort = desc.streamPort;
    setup.waitPercent = reassembler_.waitPercent.load();
    driver_ = MakeStreamDriver(setup);
    if (!driver_) return;
    if (!OpenDataSocket(camera) || !driver_->Bind(local_)) driver_.reset();
}

void GEng::loopdrv() {
    SendStartPacket(np::kStart);
    driver_->Run(*this);
    SendStartPacket(np::kStop);
}

void GEng::DriverFrame(const PacketSlot* const* slots, uint32_t count) {
    Deliver(slots, count);
}

int GEng::ResendStart() {
    const long sent = SendStartPacket(np::kStart);
    if (sent == static_cast<long>(kMinDatagram)) return 0;
    const int error = socket_calls::LastError();
    return error ? error : -1;
}

void GEng::DriverFatal() {
    if (!failed_.load()) fatal(kFatalDriver);
}

}  // namespace vandrel
