/*
 * Packs the simulated camera's wire format by hand, sends it over four UDP sockets and sorts what
 * comes back. Command and WithWords build the request bytes; HostClient sends the open by unicast
 * and session requests by broadcast, and reads the answers to both from the command socket. Stream
 * starts and stops leave through the data socket, where the tests also read frames with Receive
 * and tell data from control packets with Classify. A session must be open before broadcast
 * requests are answered.
 */
#pragma once
// The host side of the simulated camera's tests: the sockets the engine
// would hold, with raw packets built by hand, so the camera is checked
// against the protocol itself rather than against the engine.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/adapter.h"
#include "net/net_protocol.h"
#include "net/udp_socket.h"
#include "sim/net/sim_camera.h"

namespace nettest {

namespace np = vandrel::netproto;
using Bytes = std::vector<uint8_t>;

// An empty result means a timeout, a failed poll or recv, or a zero-length datagram; callers can't
// tell these apart, and checks for silence rely on the timeout.
inline Bytes Receive(int fd, int timeoutMs = 500) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return {};
    Bytes bytes(16384);
    // With MSG_TRUNC recv returns the datagram's full length even when it exceeds the buffer, so
    // size checks see the real size.
    const long n = recv(fd, bytes.data(), bytes.size(), MSG_TRUNC);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

// Bytes not set here stay zero. A length of 4 sends the bare header and drops seq and para, 12
// ends right after para, and the default 28 leaves 16 bytes for words. The length must be at least
// 4.
inline Bytes Command(uint8_t sid, uint8_t type, uint32_t seq, uint32_t para, size_t length = 28) {
    Bytes p(length, 0);
    p[0] = 'X';
    p[1] = 'W';
    p[2] = sid;
    p[3] = type;
    if (length >= 12) {
        np::PutU32(&p[4], seq);
        np::PutU32(&p[8], para);
    }
    return p;
}

// Fills bytes 12 to 19, so the packet must hold at least 20 bytes, and data that starts at byte 16
// must be written after this call.
inline Bytes WithWords(Bytes p, uint32_t first, uint32_t second = 0) {
    np::PutU32(&p[12], first);
    np::PutU32(&p[16], second);
    return p;
}

class HostClient {
  public:
    explicit HostClient(const netsim::SimCamera& camera, const char* host = "127.0.0.1") {
        const vandrel::GDesc& d = camera.config().desc;
        const std::string ip = camera.config().ip;
        const sockaddr_in local = vandrel::MakeSockAddr(host, 0);
        command = vandrel::socknew(local, false);
        vandrel::sockconn(command.fd(), vandrel::MakeSockAddr(ip.c_str(), d.port));
        broadcast = vandrel::socknew(local, true);
        vandrel::sockconn(broadcast.fd(), vandrel::SockAddrOf(INADDR_BROADCAST, d.port));
        data = vandrel::socknew(local, false);
        vandrel::socksetopt(data.fd(), vandrel::SocketOption::kReceiveBuffer, 4 << 20);
        vandrel::sockconn(data.fd(), vandrel::MakeSockAddr(ip.c_str(), d.streamPort));
        streamBroadcast = vandrel::socknew(local, true);
        vandrel::sockconn(streamBroadcast.fd(),
                          vandrel::SockAddrOf(INADDR_BROADCAST, d.streamPort));
    }

    void SendUnicast(const Bytes& p) { vandrel::socksend(command.fd(), p.data(), p.size()); }
    void SendBroadcast(const Bytes& p) { vandrel::socksend(broadcast.fd(), p.data(), p.size()); }
    Bytes Reply(int timeoutMs = 500) { return Receive(command.fd(), timeoutMs); }

    // Opens the session; the camera's answer.
    Bytes Open(uint8_t sid) {
        SendUnicast(Command(sid, np::kOpen, 0, 0, 4));
        return Reply();
    }
    // One request by broadcast and its answer.
    Bytes Ask(const Bytes& request) {
        SendBroadcast(request);
        return Reply();
    }

    // Stream: start "S" on the data socket, controls by broadcast.
    void StartStream(uint8_t sid, uint8_t resolution, bool wide, uint8_t payloadCode,
                     uint16_t width = 0, uint16_t height = 0) {
        Bytes s(30, 0);
        s[0] = 'X', s[1] = 'W', s[2] = sid, s[3] = 'S';
        s[4] = resolution, s[5] = wide, s[6] = payloadCode;
        np::PutU16(&s[10], width);
        np::PutU16(&s[14], height);
        vandrel::socksend(data.fd(), s.data(), s.size());
    }
    void StopStream(uint8_t sid) {
        Bytes t(30, 0);
        t[0] = 'X', t[1] = 'W', t[2] = sid, t[3] = 'T';
        vandrel::socksend(data.fd(), t.data(), t.size());
    }
    // Both ends are inclusive: first 3 and last 6 ask for four packets.
    void Lost(uint8_t sid, uint32_t frame, uint32_t first, uint32_t last) {
        Bytes l(16, 0);
        l[0] = 'X', l[1] = 'W', l[2] = sid, l[3] = 'L';
        np::PutU32(&l[4], frame);
        np::PutU32(&l[8], first);
        np::PutU32(&l[12], last);
        vandrel::socksend(streamBroadcast.fd(), l.data(), l.size());
    }

    vandrel::UdpSocket command, broadcast, data, streamBroadcast;
};

// A stream datagram seen from the host.
struct StreamDatagram {
    bool data = false;
    uint8_t type = 0;  // control letter
    uint32_t frame = 0, index = 0, count = 0;
    size_t length = 0;
    // Points into the classified Bytes, which must outlive this struct.
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
};

inline StreamDatagram Classify(const Bytes& d, uint32_t hsize) {
    StreamDatagram s;
    s.length = d.size();
    // Filler comes before the 16-byte header: hsize 18 gives h0 = 2, hsize 16 gives 0. Control
    // packets start at byte 0 either way, and an empty datagram matches neither form and keeps the
    // defaults.
    const size_t h0 = hsize - np::kStreamHeader;
    // The simulated camera leaves header bytes 2 and 3 zero; control packets
    // carry their letter there.
    if (d.size() > hsize && d[h0] == 'X' && d[h0 + 1] == 'W' && d[h0 + 3] == 0) {
        s.data = true;
        s.frame = np::GetU32(&d[h0 + 4]);
        s.index = np::GetU32(&d[h0 + 8]);
        s.count = np::GetU32(&d[h0 + 12]);
        s.payload = d.data() + hsize;
        s.payloadLength = d.size() - hsize;
    } else if (d.size() >= 8 && d[0] == 'X' && d[1] == 'W') {
        s.type = d[3];
        s.frame = np::GetU32(&d[4]);
    }
    return s;
}

}  // namespace nettest
