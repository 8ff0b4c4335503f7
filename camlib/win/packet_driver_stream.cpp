/*
 * Carries one engine stream over the packet driver by translating between the engine's types and
 * those of the stream path. Preparation has to succeed first, because it makes the slots that
 * frame delivery uses; binding follows, and then Run stays in the path's loop, which calls back
 * into this object for frames, resends and fatal errors. Other calls reach that loop through the
 * flags in the shared state.
 */
#include "win/packet_driver_stream.h"

namespace vandrel::win {
namespace {

DriverStreamDescription DescriptionOf(const StreamDriverSetup& s) {
    DriverStreamDescription d;
    d.geometry = {s.width,   s.height,          s.eightBit,  s.extra,
                  s.payload, s.largestDatagram, s.frameBytes};
    d.headerOffsetFlag = s.headerOffset;
    d.headerLength = s.headerLength;
    d.session = s.session;
    d.adapterMac = s.adapterMac;
    d.cameraMac = s.cameraMac;
    d.cameraIp = s.cameraIp;
    d.cameraPort = s.cameraPort;
    d.waitPercent = s.waitPercent;
    return d;
}

}  // namespace

PacketDriverStream::PacketDriverStream(DeviceIo& devices, Events& events)
    : events_(events), path_(devices, events) {}

bool PacketDriverStream::Prepare(const StreamDriverSetup& setup) {
    if (!path_.Prepare(DescriptionOf(setup)) || !path_.driver().IsOpen() || !path_.event())
        return false;
    slots_ = std::make_unique<DriverPacketSlots>(path_.shape().maxnum, setup.headerOffset,
                                                 setup.headerLength);
    return true;
}

bool PacketDriverStream::Bind(const sockaddr_in& local) {
    return path_.Bind(ntohl(local.sin_addr.s_addr), ntohs(local.sin_port));
}

void PacketDriverStream::Run(StreamDriverHost& host) {
    // Set only while the loop runs; the callbacks use it without a null test, so they must not be
    // called outside Run.
    host_ = &host;
    path_.Run(state_, *this);
    host_ = nullptr;
}

void PacketDriverStream::Stop() {
    // Cleared before the event is set, so that a loop woken by the event already finds the flag at
    // 0.
    state_.running.store(0);
    // The loop may be in its wait on the driver's event.
    if (path_.event()) events_.Set(path_.event());
}

void PacketDriverStream::RequestFlush() {
    state_.flush.store(1);
}

void PacketDriverStream::Control(uint32_t id, uint32_t value) {
    ForwardEngineControl(path_.Bound() ? &path_.driver() : nullptr, id, value);
}

bool PacketDriverStream::Statistics(StatsRecord& record) {
    if (!path_.Bound()) return false;
    // Read into a local first, so a failed query leaves the caller's record untouched.
    StatisticsRecord read{};
    if (!path_.driver().Statistics(read)) return false;
    record = {read.recv, read.lost, read.totalframe, read.discard, read.ack, 0};
    return true;
}

void PacketDriverStream::Frame(void* const* packets, uint32_t count) {
    host_->DriverFrame(slots_->Adapt(packets, count), count);
}

DWORD PacketDriverStream::ResendStart() {
    return static_cast<DWORD>(host_->ResendStart());
}

void PacketDriverStream::Fatal() {
    host_->DriverFatal();
}

StreamDriverMaker PacketDriverMaker(DeviceIo& devices, Events& events) {
    // Both references are captured, so the two objects must outlive the returned maker.
    return [&devices, &events](const StreamDriverSetup& setup) -> std::unique_ptr<StreamDriver> {
        auto stream = std::make_unique<PacketDriverStream>(devices, events);
        if (!stream->Prepare(setup)) return nullptr;
        return stream;
    };
}

}  // namespace vandrel::win
