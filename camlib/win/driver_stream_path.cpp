/*
 * Sets up the packet driver and pool for one stream and runs the receive loop on them. Calls go in
 * order: Prepare opens the driver and lays out the pool, Bind hands over both with the host's
 * address, and Run does nothing unless Bind succeeded.
 */
#include "win/driver_stream_path.h"

#include "base/log.h"

namespace vandrel::win {

DriverStreamPath::DriverStreamPath(DeviceIo& devices, Events& events)
    : events_(events), event_(events, false, false), driver_(devices) {}

bool DriverStreamPath::Prepare(const DriverStreamDescription& stream) {
    stream_ = stream;
    bound_ = false;
    // Whether the driver opened is not checked here: the pool is needed by the socket path too,
    // and Bind looks at the driver later.
    driver_.OpenFor(stream.adapterMac);
    if (MakePool()) return true;
    driver_.Close();
    return false;
}

bool DriverStreamPath::MakePool() {
    const auto shape = ShapePool(stream_.geometry);
    if (!shape) {
        VLOG_ERROR("%s: unusable payload = %u, largest datagram = %u", "GEng",
                   stream_.geometry.payload, stream_.geometry.largestDatagram);
        return false;
    }
    shape_ = *shape;
    VLOG_DEBUG("%s: gsize = %u, maxnum = %u, mem = %u", "GEng", shape_.bufferSize, shape_.maxnum,
               shape_.poolBytes);
    pool_ = AllocateAligned(shape_.poolBytes);
    if (!pool_) {
        VLOG_ERROR("%s: out of memory", "GEng");
        return false;
    }
    // The buffers are prepared before Bind makes the pool's address known to the driver.
    PreparePacketBuffers(pool_.get(), shape_, stream_.headerOffsetFlag, stream_.headerLength);
    return true;
}

bool DriverStreamPath::Bind(uint32_t hostIp, uint16_t hostPort) {
    // False here means the socket path is to be used, not that the stream failed.
    if (!driver_.IsOpen() || !pool_ || !event_) return false;
    BindInputs in;
    in.shape = shape_;
    in.headerOffsetFlag = stream_.headerOffsetFlag;
    in.headerLength = stream_.headerLength;
    in.payload = stream_.geometry.payload;
    in.largestDatagram = stream_.geometry.largestDatagram;
    in.waitPercent = stream_.waitPercent;
    in.session = stream_.session;
    // The same base and shape go to the loop in Run, so the addresses the driver reports can be
    // checked against them.
    in.pool = reinterpret_cast<uintptr_t>(pool_.get());
    in.hostMac = stream_.adapterMac;
    in.cameraMac = stream_.cameraMac;
    in.cameraIp = stream_.cameraIp;
    in.hostIp = hostIp;
    in.cameraPort = stream_.cameraPort;
    in.hostPort = hostPort;
    in.event = reinterpret_cast<uintptr_t>(event_.get());
    bound_ = driver_.Bind(MakeBindRecord(in));
    return bound_;
}

void DriverStreamPath::Run(DriverLoopState& state, DriverStream& stream) {
    if (!bound_) return;
    RunDriverLoop(driver_, events_, event_.get(), {pool_.get(), shape_, stream_.headerLength},
                  state, stream);
}

}  // namespace vandrel::win
