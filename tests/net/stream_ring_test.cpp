// The stream's two ways in: the packet ring where the process may open one,
// the UDP socket without that right or once a datagram of the stream size
// came in pieces; and a ring whose blocks frames that never complete hold.
#include <linux/capability.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "tests/net/hand_camera.h"
#include "tests/net/net_namespaces.h"
#include "tests/net/segmented_send.h"

namespace vandrel {
namespace {

using nettest::Bytes;
using nettest::WaitUntil;

constexpr int kNetRaw = 13;  // CAP_NET_RAW

// Whether this process may open packet sockets at all.
bool PacketSocketsAllowed() {
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Takes CAP_NET_RAW out of the calling thread's effective set (each thread
// of a process has its own).
bool DropNetRawHere() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    data[0].effective &= ~(1u << kNetRaw);
    return ::syscall(SYS_capset, &header, data) == 0;
}

class StreamRing : public nettest::HandCamera {
  protected:
    void SetUp() override {
        HandCamera::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!PacketSocketsAllowed()) GTEST_SKIP() << "no right to open packet sockets";
    }
    void StartEngine() {
        ASSERT_EQ(camera_->neweng(0, 0, {}), S_OK);
        // The start packet tells the new engine's port (an old one's stop may come first).
        ASSERT_FALSE(ReceiveType('S').empty()) << "no start packet";
    }
    // A frame of `count` packets of 100 bytes.
    void SendFrame(uint32_t frame, uint32_t count) {
        for (uint32_t p = 0; p < count; ++p) SendToEngine(DataPacket(frame, p, count));
    }
    bool Delivered(uint32_t frame) const {
        for (const auto& f : frames_.Frames())
            if (f.number == frame) return true;
        return false;
    }
};

TEST_F(StreamRing, WhereAllowedTheRingCarriesTheStreamAndElseTheSocket) {
    StartEngine();
    ASSERT_TRUE(camera_->engine()->readsRing());
    SendFrame(1, 4);
    ASSERT_TRUE(WaitUntil([&] { return Delivered(1); }, 1000));
    ASSERT_EQ(camera_->deleng(), S_OK);

    // An engine made on a thread without the right reads the socket.
    std::thread unprivileged([&] {
        if (!DropNetRawHere()) return;
        camera_->neweng(0, 0, {});
    });
    unprivileged.join();
    ASSERT_TRUE(camera_->engine()) << "capset refused";
    EXPECT_FALSE(camera_->engine()->readsRing());
    ASSERT_FALSE(ReceiveType('S').empty());
    SendFrame(2, 4);
    EXPECT_TRUE(WaitUntil([&] { return Delivered(2); }, 1000));

    ASSERT_EQ(camera_->deleng(), S_OK);
    camera_->SetReceivePath(ReceivePath::kSocket);
    StartEngine();
    EXPECT_FALSE(camera_->engine()->readsRing()) << "asked for the socket";
    SendFrame(3, 4);
    EXPECT_TRUE(WaitUntil([&] { return Delivered(3); }, 1000));
}

// The loopback link of this test's namespace at a small MTU, so datagrams
// larger than it travel in pieces; back to its own MTU afterwards.
class SmallLoopbackMtu {
  public:
    SmallLoopbackMtu() { ok_ = nettest::SetMtu("lo", 1000); }
    ~SmallLoopbackMtu() { nettest::SetMtu("lo", 65536); }
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

TEST_F(StreamRing, APiecedDatagramOfTheStreamSizeHandsTheStreamToTheSocket) {
    SmallLoopbackMtu mtu;
    ASSERT_TRUE(mtu.ok());
    StartEngine();
    ASSERT_TRUE(camera_->engine()->readsRing());
    // Too long for the stream in any case: counted as the socket would.
    SendToEngine(Bytes(16 + 1408 + 1000, 0x42));
    ASSERT_TRUE(WaitUntil([&] { return camera_->engine()->oversize() == 1; }, 1000));
    EXPECT_TRUE(camera_->engine()->readsRing());
    SendFrame(1, 4);
    ASSERT_TRUE(WaitUntil([&] { return Delivered(1); }, 1000));

    // Within the stream's size but in pieces: only the system puts it together.
    SendToEngine(DataPacket(2, 0, 2, 1200));
    ASSERT_TRUE(WaitUntil([&] { return !camera_->engine()->readsRing(); }, 1000));
    SendToEngine(DataPacket(3, 0, 2, 1200));
    SendToEngine(DataPacket(3, 1, 2, 1200));
    ASSERT_TRUE(WaitUntil([&] { return Delivered(3); }, 1000)) << "pieced frames come whole";
    const auto frames = frames_.Frames();
    EXPECT_EQ(frames.back().bytes.size(), 2400u);
    EXPECT_TRUE(frames.back().ordered);
}

TEST_F(StreamRing, ASegmentedSendOfPacketsArrivesAsThosePackets) {
    StartEngine();
    ASSERT_TRUE(camera_->engine()->readsRing());
    // One send of a frame's four whole packets for the system to cut:
    // loopback passes it on in one piece, as a virtual link does.
    Bytes run;
    for (uint32_t p = 0; p < 4; ++p) {
        const Bytes packet = DataPacket(1, p, 4, 1408);
        run.insert(run.end(), packet.begin(), packet.end());
    }
    ASSERT_TRUE(nettest::SendSegmented(unicast_.fd(), engine_, run.data(), run.size(),
                                       static_cast<uint16_t>(run.size() / 4)));
    ASSERT_TRUE(WaitUntil([&] { return Delivered(1); }, 1000));
    EXPECT_EQ(frames_.Frames()[0].bytes.size(), 4u * 1408);
    EXPECT_EQ(camera_->engine()->oversize(), 0u);
    EXPECT_TRUE(camera_->engine()->readsRing());
}

TEST_F(StreamRing, FramesThatNeverCompleteDoNotFreezeTheRing) {
    StartEngine();
    ASSERT_TRUE(camera_->engine()->readsRing());
    // Four frames that each lack their last packet take the four baskets;
    // their packets, between duplicates of them, reach into every block of
    // the ring, which then comes round to a block they hold.
    constexpr uint32_t kCount = 200;
    constexpr int kDuplicates = 40;
    for (uint32_t p = 0; p + 1 < kCount; ++p) {
        for (uint32_t f = 1; f <= 4; ++f) {
            const Bytes packet = DataPacket(f, p, kCount, 1408);
            SendToEngine(packet);
            for (int d = 0; d < kDuplicates; ++d) SendToEngine(packet);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The camera gives them up, and the next frame comes: a frozen ring would
    // have dropped both.
    Bytes drop(30, 0);
    drop[0] = 'X', drop[1] = 'W', drop[3] = 'D';
    netproto::PutU32(&drop[4], 4);
    SendToEngine(drop);
    SendFrame(5, 4);
    EXPECT_TRUE(WaitUntil([&] { return Delivered(5); }, 2000)) << "the stream went on";
    EXPECT_FALSE(Delivered(1));
}

}  // namespace
}  // namespace vandrel
