// A network camera's stream on the system itself: a camera played on
// 127.0.0.1 through the bound socket layer answers the stream engine's start
// datagram with frames, which the engine's receive thread reads through the
// batch read and the bound select, reassembles and hands on whole. The
// process has the packet driver maker installed, as the library does; there
// is no such driver here, so the stream takes the sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/gcam.h"
#include "net/net_protocol.h"
#include "net/socket_calls.h"
#include "net/stream_driver.h"
#include "net/udp_socket.h"
#include "win/packet_driver_stream.h"
#include "win/win32/win32_network.h"
#include "win/win32/win32_services.h"

namespace vandrel {
namespace {

namespace np = netproto;
namespace sc = socket_calls;

constexpr uint16_t kCommandPort = 41120;
constexpr uint16_t kStreamPort = 41121;
constexpr uint32_t kPayload = 1408;
constexpr uint32_t kPackets = 4;
constexpr uint32_t kLastPayload = 300;

template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

uint8_t PatternByte(uint32_t frame, uint32_t packet, size_t i) {
    return static_cast<uint8_t>(frame * 31 + packet * 7 + i);
}

std::vector<uint8_t> DataPacket(uint32_t frame, uint32_t packet) {
    const size_t payload = packet + 1 < kPackets ? kPayload : kLastPayload;
    std::vector<uint8_t> d(np::kStreamHeader + payload, 0);
    d[0] = 'X', d[1] = 'W', d[2] = 7;
    np::PutU32(&d[4], frame);
    np::PutU32(&d[8], packet);
    np::PutU32(&d[12], kPackets);
    for (size_t i = 0; i < payload; ++i) d[np::kStreamHeader + i] = PatternByte(frame, packet, i);
    return d;
}

// Frames as the engine hands them on: their number, bytes and whether the
// packets came in order.
class Frames {
  public:
    struct Frame {
        uint32_t number = 0;
        std::vector<uint8_t> bytes;
        bool ordered = true;
    };
    FrameCallback Callback() {
        return [this](const PacketSlot* const* slots, uint32_t count) {
            Frame f;
            for (uint32_t i = 0; i < count; ++i) {
                if (!slots[i] || np::GetU32(slots[i]->header + 8) != i) f.ordered = false;
                if (!slots[i]) continue;
                f.number = np::GetU32(slots[i]->header + 4);
                f.bytes.insert(f.bytes.end(), slots[i]->payload,
                               slots[i]->payload + slots[i]->payloadLength);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(std::move(f));
            count_.fetch_add(1);
        };
    }
    size_t count() const { return count_.load(); }
    std::vector<Frame> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
    std::atomic<size_t> count_{0};
};

// The camera sits at 127.0.0.1, not at another loopback address: Wine binds
// a UDP socket given a unicast address to that address's whole interface, so
// a camera socket bound to 127.0.0.2 sends from 127.0.0.1, and the engine's
// data socket, connected to the camera's address, rightly drops every such
// datagram (the start datagram still reaches the camera).
GDesc CameraDescription() {
    GDesc d;
    d.ip = "127.0.0.1";
    d.key = "WINESTREAM";
    d.mac = {0x02, 0, 0, 0, 0x10, 0x01};
    d.port = kCommandPort;
    d.streamPort = kStreamPort;
    d.res.resize(1);
    d.res[0].width = 640;
    d.res[0].height = 480;
    return d;
}

AdapterInfo Loopback() {
    AdapterInfo info;
    info.address = MakeSockAddr("127.0.0.1", 0);
    info.mac = {0x02, 0, 0, 0, 0, 1};
    info.ifindex = 1;
    info.mtu = 1500;
    info.name = "lo";
    return info;
}

// The next datagram of that type on the camera's stream socket, and who sent it.
std::vector<uint8_t> ReceiveType(int fd, uint8_t type, sockaddr_in& from, int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        uint8_t readable = 0;
        if (sc::WaitReadable(&fd, &readable, 1, 50) <= 0) continue;
        std::vector<uint8_t> b(2048);
        const long n = sc::ReceiveFrom(fd, b.data(), b.size(), from);
        if (n >= 4 && b[3] == type) {
            b.resize(static_cast<size_t>(n));
            return b;
        }
    }
    return {};
}

TEST(WineNetworkStream, FramesFromACameraOnLoopbackArriveWholeThroughTheSockets) {
    ASSERT_EQ(win::InitSocketLayer(), 0);
    SetStreamDriverMaker(win::PacketDriverMaker(win::Win32DeviceIo(), win::Win32Events()));
    UdpSocket stream = socknew(MakeSockAddr("127.0.0.1", kStreamPort), false);
    ASSERT_TRUE(stream.valid());

    auto camera = std::make_shared<GCam>(std::make_shared<GAdapter>(Loopback()), 16, kPayload,
                                         CameraDescription());
    camera->SetSid(7);
    Frames frames;
    camera->SetFrameCallback(frames.Callback());
    ASSERT_EQ(camera->neweng(0, 0, {}), S_OK);
    EXPECT_FALSE(camera->engine()->throughDriver()) << "no packet driver on this system";
    uint32_t status = 0;
    ASSERT_EQ(camera->QueryLocal('S', &status, sizeof status), 4);
    EXPECT_EQ(status, kPayload) << "bit 16 clear on the socket path";

    sockaddr_in engine{};
    const std::vector<uint8_t> start = ReceiveType(stream.fd(), 'S', engine);
    ASSERT_EQ(start.size(), 30u) << "the engine's start datagram";
    EXPECT_EQ(start[2], 7) << "its session";
    EXPECT_EQ(DottedAddress(engine), "127.0.0.1");

    constexpr uint32_t kFrames = 3;
    for (uint32_t f = 1; f <= kFrames; ++f)
        for (uint32_t p = 0; p < kPackets; ++p) {
            const std::vector<uint8_t> d = DataPacket(f, p);
            ASSERT_EQ(socksendto(stream.fd(), d.data(), d.size(), engine), long(d.size()));
        }
    ASSERT_TRUE(WaitUntil([&] { return frames.count() >= kFrames; }, 20000))
        << frames.count() << " frames";

    const auto all = frames.All();
    for (uint32_t f = 0; f < kFrames; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(all[f].number, f + 1);
        EXPECT_TRUE(all[f].ordered);
        ASSERT_EQ(all[f].bytes.size(), (kPackets - 1) * kPayload + kLastPayload);
        for (size_t i = 0; i < all[f].bytes.size(); i += 97)
            ASSERT_EQ(all[f].bytes[i], PatternByte(f + 1, i / kPayload, i % kPayload)) << i;
    }
    StatsRecord stats;
    ASSERT_EQ(camera->QueryLocal('T', &stats, sizeof stats), 32);
    EXPECT_EQ(stats.totalframe, kFrames);
    EXPECT_GE(stats.recv, uint64_t{kFrames * kPackets});

    ASSERT_EQ(camera->deleng(), S_OK);
    EXPECT_FALSE(ReceiveType(stream.fd(), 'T', engine).empty()) << "the stop datagram";
    camera->SetFrameCallback(nullptr);
    SetStreamDriverMaker(nullptr);
}

}  // namespace
}  // namespace vandrel
