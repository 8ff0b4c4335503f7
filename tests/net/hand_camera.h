#pragma once
// A camera played by hand on 127.0.0.2 for one stream engine on loopback:
// its stream socket and a socket on the stream port for what the engine
// broadcasts, the engine's start packet read back, and data packets built
// by hand; for the packets the engine sends and its limits.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "net/gcam.h"
#include "tests/net/engine_fixture.h"
#include "tests/net/private_network.h"
#include "tests/net/session_fixture.h"
#include "tests/net/sim/host_client.h"

namespace nettest {

class HandCamera : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_PRIVATE_NETWORK();
        desc_ = netsim::MinimalDescription();
        desc_.ip = "127.0.0.2";
        desc_.key = "HAND";
        desc_.port = 41120;
        desc_.streamPort = 41121;
        unicast_ = Bound("127.0.0.2");
        broadcast_ = Bound("0.0.0.0");
        ASSERT_TRUE(unicast_.valid() && broadcast_.valid());
        auto adapter = std::make_shared<vandrel::GAdapter>(LoopbackAdapter());
        camera_ = std::make_shared<vandrel::GCam>(adapter, 16, 1408, desc_);
        camera_->SetSid(7);
        camera_->SetEventCallback(events_.Callback());
        camera_->SetFrameCallback(frames_.Callback());
    }
    void TearDown() override {
        if (camera_) camera_->deleng();
    }
    vandrel::UdpSocket Bound(const char* ip) {
        vandrel::UdpSocket s = vandrel::NewUdpSocket(true);
        vandrel::socksetopt(s.fd(), vandrel::SocketOption::kReuseAddress, 1);
        const sockaddr_in a = vandrel::MakeSockAddr(ip, desc_.streamPort);
        sockaddr_in any = a;
        if (std::string(ip) == "0.0.0.0") {
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = INADDR_ANY;
            any.sin_port = htons(desc_.streamPort);
        }
        if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
            return vandrel::UdpSocket();
        return s;
    }
    // The engine's data socket, as the "S" packet came from it.
    Bytes ReceiveFromEngine(int timeoutMs = 500) {
        pollfd p{unicast_.fd(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return {};
        Bytes b(2048);
        socklen_t length = sizeof engine_;
        const long n = ::recvfrom(unicast_.fd(), b.data(), b.size(), 0,
                                  reinterpret_cast<sockaddr*>(&engine_), &length);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    // The next packet of that type from the engine's data socket.
    Bytes ReceiveType(uint8_t type, int timeoutMs = 500) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            Bytes b = ReceiveFromEngine(20);
            if (b.size() >= 4 && b[3] == type) return b;
        }
        return {};
    }
    void SendToEngine(const Bytes& b) {
        ::sendto(unicast_.fd(), b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&engine_),
                 sizeof engine_);
    }
    Bytes DataPacket(uint32_t frame, uint32_t packet, uint32_t count, size_t payload = 100) {
        Bytes d(16 + payload, 0);
        d[0] = 'X', d[1] = 'W';
        vandrel::netproto::PutU32(&d[4], frame);
        vandrel::netproto::PutU32(&d[8], packet);
        vandrel::netproto::PutU32(&d[12], count);
        return d;
    }

    vandrel::GDesc desc_;
    vandrel::UdpSocket unicast_, broadcast_;
    sockaddr_in engine_{};
    std::shared_ptr<vandrel::GCam> camera_;
    EventRecorder events_;
    FrameCollector frames_;
};

}  // namespace nettest
