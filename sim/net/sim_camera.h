#pragma once
// A simulated network camera on a loopback address: it answers discovery,
// speaks the command channel and streams frames, with knobs that inject the
// faults a real link and a real camera show. A test fixture, run only inside
// a private network namespace.
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/description.h"
#include "net/udp_socket.h"

namespace netsim {

using vandrel::GDesc;
using vandrel::UdpSocket;

struct DiscoveryFaults {
    bool silent = false;  // answers no discovery request
};

struct CommandFaults {
    uint32_t dropFirst = 0;       // transmissions of each request ignored before one is answered
    uint32_t replyDelayMs = 0;    // every answer this late
    bool staleResult = false;     // each answer preceded by an "R" carrying the previous sequence
    bool busy = false;            // an open is answered as held by another host
    bool silent = false;          // nothing on the command channel is answered
    uint32_t flashBusyPolls = 0;  // flash busy tests answered busy this many times
    // Puts of these paras are refused with the status word given (the word
    // at bytes 16 to 19 of the "R" reply); the put does nothing.
    std::map<uint32_t, uint32_t> refusals;
};

struct StreamFaults {
    double lossRate = 0;      // random loss of first transmissions, 0 to 1
    uint32_t seed = 1;        // of the random loss
    uint32_t burstStart = 0;  // packets [start, start + length) of every frame lost once
    uint32_t burstLength = 0;
    std::vector<uint32_t> order;  // send order of a frame's first packets, e.g. {0, 2, 3, 1}
    bool duplicates = false;      // every data packet sent twice
    uint32_t countChangeAt = 0;   // packets from this index on claim one packet more (0 = off)
    bool interleaveFive = false;  // five frames in flight at once, packets interleaved
    bool oversize = false;        // one datagram per frame longer than the packet size
    uint32_t restartAfter = 0;    // numbering starts again at 1 after this many frames (0 = off)
    bool noControl = false;       // no control packets: the stream looks dead to supervision
    uint64_t pacingBitsPerSecond = 0;  // 0 = unpaced blast
};

// One command the camera received.
struct Request {
    uint8_t type = 0;
    uint8_t sid = 0;
    uint32_t seq = 0;
    uint32_t para = 0;
    uint32_t value = 0;  // bytes 12-15 when present
    size_t length = 0;   // datagram length as received
    bool broadcast = false;
    bool answered = false;
    bool repeated = false;  // a retransmission answered with the earlier result
};

struct SimConfig {
    std::string ip = "127.0.0.2";  // the camera's own loopback address
    GDesc desc;                    // ports, MAC, texts and tables
    double framesPerSecond = 100;
    // A session the host stops feeding (no request, no heartbeat) ends after
    // this long, ten times as long in the camera's long time-out mode
    // (parameter 60 = 1); 0 keeps sessions for ever.
    uint32_t sessionTimeoutMs = 0;
};

// Payload bytes of a stream payload code (1 -> 1408, 2 -> 4000, else 8000).
uint32_t PayloadOfCode(uint8_t code);
// Byte `offset` of the pixel data of frame `frame`: a pattern the receiving
// side can recompute.
uint8_t PatternByte(uint32_t frame, size_t offset);

class SimCamera {
  public:
    explicit SimCamera(SimConfig config);
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    // Binds every socket and starts the camera; false when a bind fails.
    bool Start();
    void Stop();

    void SetName(const std::string& name);
    void SetDiscoveryFaults(const DiscoveryFaults& faults);
    void SetCommandFaults(const CommandFaults& faults);
    void SetStreamFaults(const StreamFaults& faults);
    // A notification or an event to the host holding the session; an event is
    // sent again until the host acknowledges it.
    void Notify(uint32_t id, uint32_t value);
    void PostEvent(uint32_t code, uint32_t value);
    // Pretends the camera lost its session (another host took it, say).
    void DropSession();
    // Puts bytes into a flash area (0xFF: firmware flash), e.g. a defect table.
    void WriteFlash(uint32_t index, uint32_t offset, const std::vector<uint8_t>& bytes);

    const SimConfig& config() const { return config_; }
    std::string Name() const;
    uint32_t DiscoveryRequests() const { return discoveryRequests_.load(); }
    std::vector<Request> Journal() const;
    uint8_t SessionSid() const;
    uint32_t Param(uint32_t id) const;
    std::vector<uint8_t> Eeprom() const;
    std::vector<uint8_t> FlashArea(uint32_t index) const;  // 0xFF: firmware flash
    std::vector<uint8_t> FirmwareBlocks() const;
    std::array<uint8_t, 6> Mac() const;
    // Its description as identity writes left it.
    GDesc Description() const;
    uint32_t FramesSent() const { return framesSent_.load(); }
    uint32_t NotificationAcks() const { return notificationAcks_.load(); }
    uint32_t EventAcks() const { return eventAcks_.load(); }
    uint32_t LostRequests() const { return lostRequests_.load(); }
    uint32_t StreamStarts() const { return streamStarts_.load(); }
    uint32_t HostAcks() const { return hostAcks_.load(); }
    bool Streaming() const;
    // Processor time its threads used so far (a benchmark tells the host's
    // share of a process from the camera's).
    double CpuSeconds() const;

  private:
    struct PendingReply {
        uint32_t due;
        std::vector<uint8_t> bytes;
    };
    struct PendingEvent {
        std::vector<uint8_t> bytes;
        uint32_t nextSend;
        uint32_t tries;
    };
    struct StreamSetup {
        uint8_t resolution = 0;
        bool wide = false;
        uint32_t payload = 1408;
        uint32_t width = 0, height = 0;
        sockaddr_in host{};
    };
    using Packet = std::vector<uint8_t>;

    void CommandLoop();
    void StreamLoop();
    void OnDiscoverySocket();
    void OnCommand(int fd, bool broadcast);
    void OnStreamControl(int fd);
    void OnIdentityWrite(const uint8_t* p, size_t n, const sockaddr_in& from);
    std::vector<uint8_t> Execute(const uint8_t* p, size_t n, Request& request);
    std::vector<uint8_t> ExecutePut(const uint8_t* p, size_t n, uint32_t para);
    uint32_t ApplyPut(const uint8_t* p, size_t n, uint32_t para);
    std::vector<uint8_t> ExecuteGet(const uint8_t* p, size_t n, uint32_t para);
    void SendReply(std::vector<uint8_t> bytes);
    void SendNow(const std::vector<uint8_t>& bytes);
    void RunTimers(uint32_t now);
    std::vector<Packet> BuildFrame(uint32_t frame, const StreamSetup& setup);
    void SendPacket(const Packet& packet, const sockaddr_in& host);
    void Pace(size_t bytes);
    void SendControl(uint8_t type, uint32_t frame, const sockaddr_in& host);

    SimConfig config_;
    std::atomic<bool> running_{false};
    std::thread commandThread_, streamThread_;
    UdpSocket discoveryListen_, discoveryAnswer_;
    UdpSocket commandBroadcast_, commandUnicast_;
    UdpSocket streamBroadcast_, streamUnicast_;

    mutable std::mutex mutex_;
    std::condition_variable streamWake_;
    DiscoveryFaults discoveryFaults_;
    CommandFaults commandFaults_;
    StreamFaults streamFaults_;
    std::string name_;
    uint8_t sid_ = 0;
    sockaddr_in host_{};
    bool hostKnown_ = false;
    std::map<uint32_t, uint32_t> params_;
    std::vector<uint8_t> eeprom_;
    std::vector<std::vector<uint8_t>> flash_;
    std::vector<uint8_t> firmwareFlash_, firmwareBlocks_;
    std::vector<Request> journal_;
    uint32_t lastSeq_ = 0xFFFFFFFF, lastPara_ = 0;
    uint8_t lastType_ = 0;
    uint32_t transmissions_ = 0;
    std::vector<uint8_t> lastReply_;
    std::deque<PendingReply> pendingReplies_;
    std::map<uint32_t, PendingEvent> pendingEvents_;
    uint32_t eventSeq_ = 0, notifySeq_ = 0x80000000;
    bool streaming_ = false, firstPush_ = false;
    uint32_t triggerCredits_ = 0;
    StreamSetup stream_;
    std::map<uint32_t, std::vector<Packet>> history_;  // recent frames, for resends
    uint64_t pacingClockNs_ = 0;
    uint32_t lastControlMs_ = 0;
    uint32_t lastHostMs_ = 0;  // last request of the session's host  // a control packet goes out
                               // at least this often while streaming

    std::atomic<uint32_t> discoveryRequests_{0}, framesSent_{0}, notificationAcks_{0},
        eventAcks_{0}, lostRequests_{0}, streamStarts_{0}, hostAcks_{0};
};

}  // namespace netsim
