/*
 * Plays a camera on the network: it answers discovery, keeps a session with a host, carries out
 * puts and gets on memories held in RAM, and streams patterned frames. Start binds the sockets and
 * runs two threads: CommandLoop receives requests and serves the timers, StreamLoop builds and
 * sends frames. A host opens a session, puts its parameters and sends a start on the stream port;
 * frames then flow until a stop, a close, a timeout or DropSession. mutex_ guards the session,
 * parameters, memories and fault settings that the threads share with the public calls. The fault
 * settings make the camera drop, delay, repeat or alter its traffic.
 */
#include "sim/net/sim_camera.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "net/net_protocol.h"
#include "sim/net/description_codec.h"

namespace netsim {
namespace {

namespace np = vandrel::netproto;

// An event is sent ten times at most, the first time by PostEvent and then by RunTimers, which
// gives it up about two seconds after the first.
constexpr uint32_t kEventResendMs = 200;
constexpr uint32_t kEventTries = 10;
// Frames held for resending; a request for a frame not held is answered with a drop.
constexpr size_t kHistoryFrames = 8;
constexpr uint32_t kFlashPage = 1024;
constexpr uint32_t kFirmwareFlashBytes = 256 * 1024;
// A put's "R" reply carries the camera's status word here.
constexpr size_t kStatusAt = 16;
constexpr uint32_t kOutOfRange = 0x80070057;
// Exposure time (us) and gain (%), and the record that sets both at once.
constexpr uint32_t kParaExpoTime = 11;
constexpr uint32_t kParaExpoGain = 12;
constexpr uint32_t kParaExpoBoth = 47;
// Without frames (trigger mode, a slow rate) the stream still shows it is
// alive: the host's supervision counts control packets only.
constexpr uint32_t kStreamKeepAliveMs = 500;

// Wraps after about 49.7 days, so times from here are compared by their difference and not by
// their size. The monotonic clock keeps a change of the system time out of the timeouts.
uint32_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

uint64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

sockaddr_in Address(const std::string& ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    return a;
}

// A failed bind gives back an empty socket, so the caller has just valid() to test.
UdpSocket Bound(const sockaddr_in& address, bool broadcast) {
    UdpSocket sock = vandrel::NewUdpSocket(broadcast);
    if (!sock.valid()) return sock;
    // Has to be set before bind: it lets the wildcard socket and the one on the camera's own
    // address share a port.
    vandrel::socksetopt(sock.fd(), vandrel::SocketOption::kReuseAddress, 1);
    if (::bind(sock.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return UdpSocket();
    return sock;
}

// Short messages are zero padded to kMinDatagram, so a receiver cannot take a message's length
// from the datagram. A failed send is ignored and looks to the host like a lost datagram.
void SendTo(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in& to) {
    std::vector<uint8_t> padded = bytes;
    if (padded.size() < vandrel::kMinDatagram) padded.resize(vandrel::kMinDatagram, 0);
    (void)::sendto(fd, padded.data(), padded.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Callers append to this header or cut it: the replies to open and close keep just the first four
// bytes, without sequence number and parameter.
std::vector<uint8_t> Header(uint8_t sid, uint8_t type, uint32_t seq, uint32_t para) {
    std::vector<uint8_t> h(np::kCommandHeader, 0);
    h[0] = np::kMagic0;
    h[1] = np::kMagic1;
    h[2] = sid;
    h[3] = type;
    np::PutU32(&h[4], seq);
    np::PutU32(&h[8], para);
    return h;
}

// The area index sits in bits 16 to 23 and is masked out of the comparison: 0x00024005 matches
// 0x4005 and names area 2.
bool IsFlashArea(uint32_t para, uint32_t low) {
    return (para & 0xFF00FFFF) == low;
}

}  // namespace

// Codes other than 1 and 2, 0 included, mean 8000 bytes.
uint32_t PayloadOfCode(uint8_t code) {
    return code == 1 ? 1408 : code == 2 ? 4000 : 8000;
}

// Mixes frame and offset so that misplaced or stale data shows. offset * 7 alone repeats every 256
// bytes; the shifted term moves the pattern on every 512. Frame 1 gives 13 at offset 0 and 14 at
// offset 512.
uint8_t PatternByte(uint32_t frame, size_t offset) {
    return static_cast<uint8_t>(offset * 7 + (offset >> 9) + frame * 13);
}

// Parameters start at the description's defaults and the memories at 0xFF, like erased flash. No
// socket is opened before Start.
SimCamera::SimCamera(SimConfig config) : config_(std::move(config)) {
    const GDesc& d = config_.desc;
    // The current name lives in name_ from here on; renaming leaves config_.desc.name as it was.
    name_ = d.name;
    for (const vandrel::ParaEntry& p : d.paras) params_[static_cast<uint32_t>(p.id)] = p.def;
    eeprom_.assign(d.eepromSize, 0xFF);
    for (uint32_t length : d.flashLens) flash_.emplace_back(length, 0xFF);
    firmwareFlash_.assign(kFirmwareFlashBytes, 0xFF);
}

// The threads must be joined before the members go: destroying a std::thread that is still
// joinable ends the program.
SimCamera::~SimCamera() {
    Stop();
}

// Each port gets two sockets so that broadcast and unicast can be told apart: a datagram sent to
// the camera's address reaches the socket bound to it, a broadcast the wildcard one. Returns false
// before any thread is started if one of them failed to bind.
bool SimCamera::Start() {
    const GDesc& d = config_.desc;
    discoveryListen_ = Bound(Address("0.0.0.0", np::kDiscoveryPort), false);
    discoveryAnswer_ = Bound(Address(config_.ip, 0), true);
    commandBroadcast_ = Bound(Address("0.0.0.0", d.port), false);
    commandUnicast_ = Bound(Address(config_.ip, d.port), true);
    streamBroadcast_ = Bound(Address("0.0.0.0", d.streamPort), false);
    streamUnicast_ = Bound(Address(config_.ip, d.streamPort), true);
    for (const UdpSocket* s : {&discoveryListen_, &discoveryAnswer_, &commandBroadcast_,
                               &commandUnicast_, &streamBroadcast_, &streamUnicast_})
        if (!s->valid()) return false;
    // Must be set before the threads start, as both loops end when they find it false.
    running_ = true;
    commandThread_ = std::thread([this] { CommandLoop(); });
    streamThread_ = std::thread([this] { StreamLoop(); });
    return true;
}

// The exchange lets one call through, so the destructor does not join again after an explicit
// Stop. It may wait for the frames being sent and for the pause that follows them.
void SimCamera::Stop() {
    if (!running_.exchange(false)) return;
    streamWake_.notify_all();
    commandThread_.join();
    streamThread_.join();
}

// ---- knobs and queries ----

void SimCamera::SetName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
}
void SimCamera::SetDiscoveryFaults(const DiscoveryFaults& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    discoveryFaults_ = f;
}
// Replaces the whole set, including flashBusyPolls, which ExecuteGet counts down in place.
void SimCamera::SetCommandFaults(const CommandFaults& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    commandFaults_ = f;
}
void SimCamera::SetStreamFaults(const StreamFaults& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    streamFaults_ = f;
}
std::string SimCamera::Name() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
}
std::vector<Request> SimCamera::Journal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
}
uint8_t SimCamera::SessionSid() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sid_;
}
// An unknown parameter reads as 0, the same as through a get.
uint32_t SimCamera::Param(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = params_.find(id);
    return it == params_.end() ? 0 : it->second;
}
std::vector<uint8_t> SimCamera::Eeprom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return eeprom_;
}
// Index 0xFF names the firmware flash, as in WriteFlash; any other index beyond the flash areas
// gives an empty vector.
std::vector<uint8_t> SimCamera::FlashArea(uint32_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index == 0xFF) return firmwareFlash_;
    return index < flash_.size() ? flash_[index] : std::vector<uint8_t>();
}
std::vector<uint8_t> SimCamera::FirmwareBlocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return firmwareBlocks_;
}
// Needs the lock because OnIdentityWrite can change the address while the camera runs.
std::array<uint8_t, 6> SimCamera::Mac() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.desc.mac;
}
GDesc SimCamera::Description() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.desc;
}
bool SimCamera::Streaming() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return streaming_;
}

// Sums the CPU time of both threads from their own clocks. A joined thread is left out, so take
// the figure before Stop; afterwards it is 0.
double SimCamera::CpuSeconds() const {
    double seconds = 0;
    for (const std::thread* t : {&commandThread_, &streamThread_}) {
        clockid_t clock;
        timespec ts;
        if (!t->joinable() ||
            pthread_getcpuclockid(const_cast<std::thread*>(t)->native_handle(), &clock) != 0 ||
            clock_gettime(clock, &ts) != 0)
            continue;
        seconds += ts.tv_sec + ts.tv_nsec * 1e-9;
    }
    return seconds;
}

// Sent once and not repeated, unlike an event. Without a session or a known host nothing is sent
// and no sequence number is used up.
void SimCamera::Notify(uint32_t id, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sid_ || !hostKnown_) return;
    std::vector<uint8_t> n = Header(sid_, np::kNotify, notifySeq_++, id);
    n.resize(28, 0);
    np::PutU32(&n[12], value);
    SendTo(commandUnicast_.fd(), n, host_);
}

void SimCamera::PostEvent(uint32_t code, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sid_ || !hostKnown_) return;
    const uint32_t seq = eventSeq_++;
    std::vector<uint8_t> e = Header(sid_, np::kEvent, seq, code);
    e.resize(16, 0);
    np::PutU32(&e[12], value);
    // Kept under its sequence number, which is what the host's acknowledgement names. The send
    // below counts as the first try.
    pendingEvents_[seq] = {e, NowMs() + kEventResendMs, 1};
    SendTo(commandUnicast_.fd(), e, host_);
}

void SimCamera::WriteFlash(uint32_t index, uint32_t offset, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t>* area = index == 0xFF           ? &firmwareFlash_
                                 : index < flash_.size() ? &flash_[index]
                                                         : nullptr;
    // Subtracting from the area's size keeps offset plus length from overflowing. A write that
    // does not fit changes nothing; unlike the host's flash puts, this one needs no page
    // alignment.
    if (!area || offset > area->size() || bytes.size() > area->size() - offset) return;
    std::copy(bytes.begin(), bytes.end(), area->begin() + offset);
}

// The host is not told. Its next requests still carry the old id, so they land in the journal
// unanswered.
void SimCamera::DropSession() {
    std::lock_guard<std::mutex> lock(mutex_);
    sid_ = 0;
    streaming_ = false;
}

// ---- command thread ----

void SimCamera::CommandLoop() {
    while (running_) {
        pollfd fds[5] = {{discoveryListen_.fd(), POLLIN, 0},
                         {commandBroadcast_.fd(), POLLIN, 0},
                         {commandUnicast_.fd(), POLLIN, 0},
                         {streamBroadcast_.fd(), POLLIN, 0},
                         {streamUnicast_.fd(), POLLIN, 0}};
        // The 2 ms limit keeps RunTimers going without traffic. Each ready socket gives up one
        // datagram per round; poll reports the rest again next time.
        if (::poll(fds, 5, 2) > 0) {
            if (fds[0].revents & POLLIN) OnDiscoverySocket();
            if (fds[1].revents & POLLIN) OnCommand(commandBroadcast_.fd(), true);
            if (fds[2].revents & POLLIN) OnCommand(commandUnicast_.fd(), false);
            if (fds[3].revents & POLLIN) OnStreamControl(streamBroadcast_.fd());
            if (fds[4].revents & POLLIN) OnStreamControl(streamUnicast_.fd());
        }
        RunTimers(NowMs());
    }
}

void SimCamera::OnDiscoverySocket() {
    uint8_t p[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const long n = ::recvfrom(discoveryListen_.fd(), p, sizeof p, MSG_DONTWAIT,
                              reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A failed receive returns -1 and fails this test too.
    if (n < 4 || !np::HasMagic(p, static_cast<size_t>(n))) return;
    if (p[3] == np::kPut && n >= 12) return OnIdentityWrite(p, static_cast<size_t>(n), from);
    if (p[3] != np::kDiscover) return;
    // Counted before the silent check, so a request shows up even when the camera does not answer.
    discoveryRequests_.fetch_add(1);
    std::lock_guard<std::mutex> lock(mutex_);
    if (discoveryFaults_.silent) return;
    // Built from a copy that takes in the current name and the configured address, leaving the
    // stored description untouched.
    GDesc described = config_.desc;
    described.name = name_;
    described.ip = config_.ip;
    const std::vector<uint8_t> reply = EncodeReply(described);
    // The engine's reply socket is bound to 255.255.255.255 at its port.
    SendTo(discoveryAnswer_.fd(), reply,
           vandrel::SockAddrOf(INADDR_BROADCAST, ntohs(from.sin_port)));
}

// Changes a camera's identity without a session; the write names its target by the target's
// present MAC. Parameter 0 carries {new MAC, present MAC}. Parameter 1 has the present MAC at
// payload byte 4, an IPv4 address at 10 and the idByte at 14. A write for another camera is
// journalled but not answered. The caller has made sure of the 12 header bytes.
void SimCamera::OnIdentityWrite(const uint8_t* p, size_t n, const sockaddr_in& from) {
    const uint32_t seq = np::GetU32(p + 4), para = np::GetU32(p + 8);
    const uint8_t* payload = p + 12;
    const size_t length = n - 12;
    std::lock_guard<std::mutex> lock(mutex_);
    std::array<uint8_t, 6>& mac = config_.desc.mac;
    bool mine = false;
    if (para == 0 && length >= 12) {
        mine = std::equal(mac.begin(), mac.end(), payload + 6);
        if (mine) std::copy(payload, payload + 6, mac.begin());
    } else if (para == 1 && length >= 15) {
        mine = std::equal(mac.begin(), mac.end(), payload + 4);
        if (mine) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, payload + 10, text, sizeof text);
            // Just the description changes; the running sockets stay bound to config_.ip.
            config_.desc.addr3 = text;
            config_.desc.idByte = payload[14];
        }
    }
    Request r;
    r.type = np::kPut;
    r.seq = seq;
    r.para = para;
    r.length = n;
    r.broadcast = true;
    r.answered = mine;
    journal_.push_back(r);
    if (!mine) return;
    std::vector<uint8_t> reply = Header(0, np::kResult, seq, para);
    reply.resize(28, 0);
    SendTo(discoveryAnswer_.fd(), reply,
           vandrel::SockAddrOf(INADDR_BROADCAST, ntohs(from.sin_port)));
}

// Takes one datagram through a fixed order of checks: acknowledgement, session, heartbeat,
// retransmission, dropping, then execution. Past the acknowledgement each path adds the request to
// the journal, answered or not. The lock is held to the end, so the methods called from here must
// not take it again.
void SimCamera::OnCommand(int fd, bool broadcast) {
    uint8_t p[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const long got =
        ::recvfrom(fd, p, sizeof p, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 4 || !np::HasMagic(p, static_cast<size_t>(got))) return;
    const size_t n = static_cast<size_t>(got);
    std::lock_guard<std::mutex> lock(mutex_);
    const uint8_t type = p[3], sid = p[2];
    if (type == np::kAck) {  // the host acknowledges a notification or an event
        const uint32_t seq = np::GetU32(p + 4);
        // Acknowledgements need no session and leave no journal entry. One that matches no pending
        // event counts for a notification if its number is in the upper half; below that, such as
        // a second one for the same event, it is not counted.
        if (pendingEvents_.erase(seq)) {
            eventAcks_.fetch_add(1);
        } else if (seq >= 0x80000000u) {
            notificationAcks_.fetch_add(1);
        }
        return;
    }
    Request request;
    request.type = type;
    request.sid = sid;
    request.length = n;
    request.broadcast = broadcast;
    if (n >= 12) {
        request.seq = np::GetU32(p + 4);
        request.para = np::GetU32(p + 8);
    }
    if (n >= 16) request.value = np::GetU32(p + 12);
    // An open brings a session id of the host's choosing, so it cannot be matched with sid_ and
    // has to be addressed to this camera directly. Id 0 means no session and matches nothing.
    const bool opening = type == np::kOpen;
    // Broadcast requests count only with this camera's session id.
    const bool forUs = opening ? !broadcast : (sid != 0 && sid == sid_);
    if (!forUs || commandFaults_.silent) {
        journal_.push_back(request);
        return;
    }
    // Replies go to the address and port the open came from, whichever port later requests use.
    if (opening) {
        host_ = from;
        hostKnown_ = true;
    }
    // Restarts the session timeout, even for a request that dropFirst then leaves unanswered.
    lastHostMs_ = NowMs();
    // A heartbeat only keeps the session.
    if (type == np::kPut && request.para == np::kParaHeartbeat && request.seq == 0) {
        journal_.push_back(request);
        return;
    }
    // A retransmission repeats sequence number, type and parameter.
    const bool session = type != np::kOpen && type != np::kClose;
    const bool retry =
        session && request.seq == lastSeq_ && type == lastType_ && request.para == lastPara_;
    // Counts the copies of one request. With dropFirst at 2, the first two copies of a put are
    // just journalled and the third is carried out.
    transmissions_ = retry ? transmissions_ + 1 : 1;
    if (!retry && session) {
        lastSeq_ = request.seq;
        lastType_ = type;
        lastPara_ = request.para;
        // Without this, a retry of a dropped request would get the reply to the request before it.
        lastReply_.clear();
    }
    if (transmissions_ <= commandFaults_.dropFirst) {
        journal_.push_back(request);
        return;
    }
    std::vector<uint8_t> reply;
    // Running a repeat again could take effect twice: 0x2029, for one, adds trigger credits. With
    // no reply kept, the earlier copies were not carried out or had no answer, so the request has
    // to run now.
    if (retry && !lastReply_.empty()) {
        reply = lastReply_;  // a repeated request is answered, not done twice
        request.repeated = true;
    } else {
        reply = Execute(p, n, request);
        if (type != np::kOpen && type != np::kClose) lastReply_ = reply;
    }
    request.answered = !reply.empty();
    journal_.push_back(request);
    if (reply.empty()) return;
    // Sends a result with the previous sequence number and a filler of 0xEE just ahead of the real
    // one, so a host that does not compare sequence numbers takes the wrong reply.
    if (commandFaults_.staleResult && reply[3] == np::kResult) {
        std::vector<uint8_t> stale = Header(sid_, np::kResult, request.seq - 1, request.para);
        stale.resize(28, 0xEE);
        SendReply(stale);
    }
    SendReply(std::move(reply));
}

// Runs with mutex_ held by OnCommand. An empty result means an unknown request type, which gets no
// answer.
std::vector<uint8_t> SimCamera::Execute(const uint8_t* p, size_t n, Request& request) {
    switch (request.type) {
        case np::kOpen: {
            if (commandFaults_.busy) {
                std::vector<uint8_t> busy = Header(request.sid, np::kOpen, 0, 0);
                busy.resize(5);
                // This fifth byte carries the refusal; an accepted open stops after four.
                busy[4] = 'B';
                return busy;
            }
            // Replaces a session that is still open; requests with the old id no longer match.
            sid_ = request.sid;
            std::vector<uint8_t> ok = Header(sid_, np::kOpen, 0, 0);
            ok.resize(4);
            return ok;
        }
        case np::kClose: {
            // Built before sid_ is cleared, since the header has to carry the id of the session
            // being closed.
            std::vector<uint8_t> ok = Header(sid_, np::kClose, 0, 0);
            ok.resize(4);
            sid_ = 0;
            streaming_ = false;
            firstPush_ = false;
            return ok;
        }
        case np::kPut:
            return ExecutePut(p, n, request.para);
        case np::kGet:
            return ExecuteGet(p, n, request.para);
        default:
            return {};
    }
}

std::vector<uint8_t> SimCamera::ExecutePut(const uint8_t* p, size_t n, uint32_t para) {
    std::vector<uint8_t> reply = Header(sid_, np::kResult, np::GetU32(p + 4), para);
    reply.resize(28, 0);
    // A configured refusal answers with its status and skips ApplyPut, so the camera's state stays
    // as it was.
    const auto refused = commandFaults_.refusals.find(para);
    const uint32_t status =
        refused != commandFaults_.refusals.end() ? refused->second : ApplyPut(p, n, para);
    np::PutU32(&reply[kStatusAt], status);
    return reply;
}

// Carries out a put; its status word: 0, or 0x80070057 for an address or a
// length outside the memory it names.
uint32_t SimCamera::ApplyPut(const uint8_t* p, size_t n, uint32_t para) {
    // Words that the datagram is too short to hold read as 0.
    const uint32_t value = n >= 16 ? np::GetU32(p + 12) : 0;
    const uint32_t second = n >= 20 ? np::GetU32(p + 16) : 0;
    if (para == 2 && n >= 21) {  // the name: byte 20 its length, then its bytes
        // Limited to the bytes that arrived, so a length byte larger than the rest of the datagram
        // does not read past it.
        const size_t length = std::min<size_t>(p[20], n - 21);
        name_.assign(reinterpret_cast<const char*>(p + 21), length);
    } else if (para == 0x4011 && n >= 20) {  // EEPROM chunk {length, address}
        const size_t length = std::min<size_t>(value, n - 20);
        // Added in 64 bits: address 0xFFFFFFFF plus length 1 would come to 0 in 32 bits and pass
        // the test.
        if (second + uint64_t{length} > eeprom_.size()) return kOutOfRange;
        std::memcpy(&eeprom_[second], p + 20, length);
    } else if (para == 0x4008 && n >= 20) {  // firmware block {offset, length}
        // A length of 0 takes all the bytes that arrived. The buffer grows to the highest end
        // written so far, and gaps between blocks read as zero.
        const size_t length = second ? std::min<size_t>(second, n - 20) : n - 20;
        if (firmwareBlocks_.size() < value + length) firmwareBlocks_.resize(value + length, 0);
        std::memcpy(&firmwareBlocks_[value], p + 20, length);
    } else if (para == 5 && n >= 16 + kFlashPage) {  // firmware flash page
        // Takes whole, aligned pages. The flash has 256 of them, so the last one starts at 261120.
        if (value % kFlashPage != 0 || value + uint64_t{kFlashPage} > firmwareFlash_.size())
            return kOutOfRange;
        std::memcpy(&firmwareFlash_[value], p + 16, kFlashPage);
    } else if (IsFlashArea(para, 0x4005) && n >= 20 + kFlashPage) {
        // The page begins at byte 20 here, four bytes later than in a put to the firmware flash.
        const uint32_t area = (para >> 16) & 0xFF;
        if (area >= flash_.size() || value % kFlashPage != 0 ||
            value + uint64_t{kFlashPage} > flash_[area].size())
            return kOutOfRange;
        std::memcpy(&flash_[area][value], p + 20, kFlashPage);
    } else if (para == 6) {
        // Erasing is not needed before a write: a page put simply copies over what is there.
        std::fill(firmwareFlash_.begin(), firmwareFlash_.end(), 0xFF);
    } else if (IsFlashArea(para, 0x4006)) {
        // Here value is the start and second the length of the range to erase; neither has to be
        // page aligned.
        const uint32_t area = (para >> 16) & 0xFF;
        if (area >= flash_.size() || value + uint64_t{second} > flash_[area].size())
            return kOutOfRange;
        std::fill_n(flash_[area].begin() + value, second, 0xFF);
    } else {
        // Takes any other id, even one the description does not list, and does not hold the value
        // to the described range.
        params_[para] = value;
        if (para == kParaExpoBoth && n >= 20) {  // {time, gain}: the camera takes both
            // The record is also stored under its own id. Splitting it keeps parameters 11 and 12
            // current, which gets and the frame trailer read.
            params_[kParaExpoTime] = value;
            params_[kParaExpoGain] = second & 0xFFFF;
        }
        // Outside trigger mode StreamLoop waits for this put before it sends anything; a close or
        // a timeout takes it back.
        if (para == 0x10000002 && value == 1) firstPush_ = true;
        // The low 16 bits add to what is left, so two puts of 3 allow six passes of StreamLoop.
        if (para == 0x2029) triggerCredits_ += value & 0xFFFF;
        // Pause, trigger mode, credits and the first push are all part of what StreamLoop waits
        // on.
        streamWake_.notify_all();
    }
    return 0;
}

// Reads have no status word like that of a put; an unknown parameter simply reads as 0.
std::vector<uint8_t> SimCamera::ExecuteGet(const uint8_t* p, size_t n, uint32_t para) {
    std::vector<uint8_t> reply = Header(sid_, np::kResult, np::GetU32(p + 4), para);
    const uint32_t arg = n >= 16 ? np::GetU32(p + 12) : 0;
    const uint32_t arg2 = n >= 20 ? np::GetU32(p + 16) : 0;
    std::vector<uint8_t> data(16, 0);
    if (para == 2 || para == 58 || para == 59) {
        data.assign(1288, 0);
        const std::string text = para == 2 ? name_ : std::string(para == 58 ? "text58" : "text59");
        // Longer names are cut to 127 bytes here, although a put can store up to 255.
        const size_t m = std::min<size_t>(text.size(), 127);
        data[8] = static_cast<uint8_t>(m);
        std::memcpy(&data[9], text.data(), m);
    } else if (para == 4) {
        // Four lead bytes and one page. The flash areas below have eight lead bytes, hence 1032.
        data.assign(1028, 0);
        if (arg % kFlashPage == 0 && arg + kFlashPage <= firmwareFlash_.size())
            std::memcpy(&data[4], &firmwareFlash_[arg], kFlashPage);
    } else if (IsFlashArea(para, 0x4004)) {
        data.assign(1032, 0);
        const uint32_t area = (para >> 16) & 0xFF;
        if (area < flash_.size() && arg % kFlashPage == 0 &&
            arg + kFlashPage <= flash_[area].size())
            std::memcpy(&data[8], &flash_[area][arg], kFlashPage);
    } else if (para == 0x4009) {
        // The read-back of the firmware block asks for a length (0: the
        // whole block) from the block's start.
        data.assign(1288, 0);
        // The 1288 bytes hold an 8-byte lead and up to 1280 of data. The first word tells how many
        // of those are valid, which is fewer than asked when the block is shorter.
        const size_t asked = arg ? std::min<size_t>(arg, 1280) : 1280;
        const size_t m = std::min(asked, firmwareBlocks_.size());
        np::PutU32(&data[0], static_cast<uint32_t>(m));
        if (m) std::memcpy(&data[8], firmwareBlocks_.data(), m);
    } else if (para == 0x4010) {  // EEPROM chunk {length, address}
        data.assign(1288, 0);
        // For a range outside the EEPROM the length word stays 0 and no data is copied.
        if (arg <= 1280 && arg2 + uint64_t{arg} <= eeprom_.size()) {
            np::PutU32(&data[0], arg);
            std::memcpy(&data[8], &eeprom_[arg2], arg);
        }
    } else if (para == 7 || para == 0x4007) {
        const bool busy = commandFaults_.flashBusyPolls > 0;
        // With flashBusyPolls at 3, three polls read 1 and the fourth reads 0. A retransmitted
        // poll answered from lastReply_ does not use one up.
        if (busy) --commandFaults_.flashBusyPolls;
        np::PutU32(&data[0], busy ? 1 : 0);
    } else {
        const auto it = params_.find(para);
        np::PutU32(&data[0], it == params_.end() ? 0 : it->second);
    }
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

void SimCamera::SendReply(std::vector<uint8_t> bytes) {
    if (commandFaults_.replyDelayMs) {
        // RunTimers looks at the front of this queue alone, so after the delay is shortened a
        // newer reply still waits behind the older ones.
        pendingReplies_.push_back({NowMs() + commandFaults_.replyDelayMs, std::move(bytes)});
        return;
    }
    SendNow(bytes);
}

void SimCamera::SendNow(const std::vector<uint8_t>& bytes) {
    if (hostKnown_) SendTo(commandUnicast_.fd(), bytes, host_);
}

void SimCamera::RunTimers(uint32_t now) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (sid_ && config_.sessionTimeoutMs) {
        // Parameter 60 set to 1 stretches the timeout tenfold, from 3000 ms to 30000 for example.
        // A sessionTimeoutMs of 0 switches the timeout off.
        const bool longMode = params_.count(60) && params_[60] == 1;
        const uint32_t limit = config_.sessionTimeoutMs * (longMode ? 10 : 1);
        if (now - lastHostMs_ > limit) {
            sid_ = 0;
            streaming_ = false;
            firstPush_ = false;
        }
    }
    if (streaming_ && !streamFaults_.noControl && now - lastControlMs_ >= kStreamKeepAliveMs) {
        lastControlMs_ = now;
        // Copied under the lock, because stream_ can change once it is released for the send.
        const sockaddr_in host = stream_.host;
        const uint32_t frame = history_.empty() ? 0 : history_.rbegin()->first;
        lock.unlock();
        SendControl(np::kAck, frame, host);
        lock.lock();
    }
    // The signed difference holds across the wrap of the clock: now = 5 and due = 0xFFFFFFF0 give
    // 21, so the reply is due.
    while (!pendingReplies_.empty() &&
           static_cast<int32_t>(now - pendingReplies_.front().due) >= 0) {
        SendNow(pendingReplies_.front().bytes);
        pendingReplies_.pop_front();
    }
    for (auto it = pendingEvents_.begin(); it != pendingEvents_.end();) {
        PendingEvent& e = it->second;
        if (static_cast<int32_t>(now - e.nextSend) < 0) {
            ++it;
        } else if (e.tries >= kEventTries) {
            // Given up without an acknowledgement. erase returns the next element, so this path
            // must not advance the iterator itself.
            it = pendingEvents_.erase(it);
        } else {
            SendNow(e.bytes);
            e.nextSend = now + kEventResendMs;
            ++e.tries;
            ++it;
        }
    }
}

// ---- stream ----

void SimCamera::OnStreamControl(int fd) {
    uint8_t p[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const long got =
        ::recvfrom(fd, p, sizeof p, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (got < 8 || !np::HasMagic(p, static_cast<size_t>(got))) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // A start needs the id of the open session, so one sent before the open or after a timeout is
    // ignored.
    if (p[2] != sid_ || sid_ == 0) return;
    switch (p[3]) {
        case np::kStart: {
            if (got < 16) return;
            const GDesc& d = config_.desc;
            StreamSetup setup;
            // An index past the resolution list falls back to the first resolution.
            setup.resolution = p[4] < d.res.size() ? p[4] : 0;
            setup.wide = p[5] != 0;
            setup.payload = PayloadOfCode(p[6]);
            const uint16_t width = np::GetU16(p + 10), height = np::GetU16(p + 14);
            // A zero width or height takes that of the chosen resolution: index 1 of the minimal
            // description with 0 and 0 gives 320 x 240.
            setup.width = width ? width : d.res[setup.resolution].width;
            setup.height = height ? height : d.res[setup.resolution].height;
            setup.host = from;
            if (!streaming_) streamStarts_.fetch_add(1);
            // The host repeats "S" until data flows; a repeat changes nothing.
            if (!streaming_) {
                // A new size or payload is therefore taken up only while the stream is stopped.
                stream_ = setup;
                lastControlMs_ = NowMs();
            }
            streaming_ = true;
            streamWake_.notify_all();
            break;
        }
        case np::kStop:
            // firstPush_ stays set, so the next start streams without another push.
            streaming_ = false;
            break;
        case np::kAck:
            hostAcks_.fetch_add(1);
            break;
        case np::kLost: {
            if (got < 16) return;
            const uint32_t frame = np::GetU32(p + 4), first = np::GetU32(p + 8),
                           last = np::GetU32(p + 12);
            lostRequests_.fetch_add(1);
            // A frame no longer held is answered with a drop, which tells the host that waiting
            // for it is useless.
            const auto it = history_.find(frame);
            const sockaddr_in host = stream_.host;
            if (it == history_.end()) {
                lock.unlock();
                SendControl(np::kDrop, frame, host);
                return;
            }
            // Copied so that the lock can be released before sending: SendPacket takes mutex_
            // itself through Pace, and holding it here would deadlock.
            const std::vector<Packet> packets = it->second;
            lock.unlock();
            // first and last are both included. The packet count bounds the loop as well, so a
            // last of 0xFFFFFFFF means the rest of the frame. Resends go straight out, past the
            // loss faults of StreamLoop.
            for (uint32_t i = first; i <= last && i < packets.size(); ++i)
                SendPacket(packets[i], host);
            break;
        }
        default:
            break;
    }
}

// Lays out the pixel bytes and the trailer as one run, then cuts it into packets. The caller must
// hold mutex_, since the trailer reads params_.
std::vector<SimCamera::Packet> SimCamera::BuildFrame(uint32_t frame, const StreamSetup& setup) {
    const GDesc& d = config_.desc;
    const size_t pixels = size_t{setup.width} * setup.height * (setup.wide ? 2 : 1);
    std::vector<uint8_t> bytes(pixels + d.extrabytes);
    for (size_t i = 0; i < pixels; ++i) bytes[i] = PatternByte(frame, i);
    // The trailer: each frame-information value at (end - offset).
    for (const vandrel::FrameInfoEntry& e : d.frameinfo) {
        const uint32_t size = vandrel::FrameInfoSize(e.kind);
        // Leaves out a value that would begin before the frame or run past its end.
        if (e.offset <= 0 || static_cast<size_t>(e.offset) > bytes.size() ||
            static_cast<size_t>(e.offset) < size)
            continue;
        uint64_t value = 0;
        switch (e.kind) {
            case 0:
                value = frame;
                break;
            case 1:
                value = uint64_t{frame} * 1000;
                break;
            case 2:
                // Read when the frame is built, so a put shows from the next frame built on.
                value = params_.count(11) ? params_[11] : 0;
                break;
            case 3:
                value = params_.count(12) ? params_[12] : 0;
                break;
            case 4:
                value = params_.count(18) ? params_[18] : 0;
                break;
            default:
                // Kinds with no simulated source get a value that differs by kind, so that mixing
                // two up shows.
                value = 0x1000 + e.kind;
                break;
        }
        // Copies the low bytes of the value, which come first in memory on a little-endian host.
        std::memcpy(&bytes[bytes.size() - static_cast<size_t>(e.offset)], &value, size);
    }
    const uint32_t hsize = vandrel::HeaderSizeOf(d.hsizeCode);
    // The stream header fills the last kStreamHeader bytes before the payload; whatever a longer
    // hsize puts in front stays zero.
    const size_t h0 = hsize - np::kStreamHeader;
    // Rounded up: 640 x 480 single-byte pixels without a trailer at 1408 bytes per packet give 219
    // packets, the last one with 256 bytes.
    const uint32_t count =
        static_cast<uint32_t>((bytes.size() + setup.payload - 1) / setup.payload);
    std::vector<Packet> packets(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t{i} * setup.payload;
        const size_t length = std::min<size_t>(setup.payload, bytes.size() - at);
        Packet& packet = packets[i];
        packet.assign(hsize + length, 0);
        packet[h0] = np::kMagic0;
        packet[h0 + 1] = np::kMagic1;
        np::PutU32(&packet[h0 + 4], frame);
        np::PutU32(&packet[h0 + 8], i);
        np::PutU32(&packet[h0 + 12], count);
        std::memcpy(&packet[hsize], &bytes[at], length);
    }
    return packets;
}

// Holds the caller until the datagram is paid for at the set rate; a rate of 0 means no limit. At
// 1 Gbit/s a datagram of 1250 bytes moves the clock on by 10 us. It takes mutex_ to read the rate,
// so the caller must not hold it.
void SimCamera::Pace(size_t bytes) {
    uint64_t rate;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rate = streamFaults_.pacingBitsPerSecond;
    }
    if (!rate) return;
    // Token bucket: each datagram may leave once its bits have been earned.
    const uint64_t now = NowNs();
    // After more than 100 ms without traffic the clock restarts from now; otherwise the idle time
    // would let a long burst out unpaced.
    if (pacingClockNs_ == 0 || now - pacingClockNs_ > 100000000ull) pacingClockNs_ = now;
    pacingClockNs_ += bytes * 8ull * 1000000000ull / rate;
    while (NowNs() < pacingClockNs_) {
        const uint64_t wait = pacingClockNs_ - NowNs();
        // Sleeps to 20 us before the time and spins for the rest, because nanosleep tends to wake
        // late.
        if (wait > 50000) {
            timespec ts{0, static_cast<long>(wait - 20000)};
            nanosleep(&ts, nullptr);
        }
    }
}

void SimCamera::SendPacket(const Packet& packet, const sockaddr_in& host) {
    Pace(packet.size());
    (void)::sendto(streamUnicast_.fd(), packet.data(), packet.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&host), sizeof host);
}

// Goes out unpaced and takes no lock. The session id byte stays zero.
void SimCamera::SendControl(uint8_t type, uint32_t frame, const sockaddr_in& host) {
    std::vector<uint8_t> c(vandrel::kMinDatagram, 0);
    c[0] = np::kMagic0;
    c[1] = np::kMagic1;
    c[3] = type;
    np::PutU32(&c[4], frame);
    (void)::sendto(streamUnicast_.fd(), c.data(), c.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&host), sizeof host);
}

// Each pass copies the setup and the faults and builds its frames under the lock, then sends
// without it, so the command thread can answer meanwhile. Changed faults count from the next pass,
// except the pacing rate, which Pace reads for each datagram.
void SimCamera::StreamLoop() {
    std::mt19937 random;
    uint32_t frame = 0, sinceRestart = 0;
    uint64_t nextFrameNs = NowNs();
    while (running_) {
        StreamSetup setup;
        StreamFaults faults;
        std::vector<std::vector<Packet>> frames;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Parameter 8 pauses both modes. With 0x2028 set a pass needs a trigger credit,
            // otherwise the first push. Being true when running_ is false lets Stop end the wait.
            const auto mayRun = [this] {
                const bool triggered = params_.count(0x2028) && params_[0x2028] != 0;
                const bool paused = params_.count(8) && params_[8] != 0;
                return !running_ ||
                       (streaming_ && !paused && (triggered ? triggerCredits_ > 0 : firstPush_));
            };
            // The time limit covers a wake from Stop that comes just before the wait begins, as
            // Stop notifies without the lock.
            streamWake_.wait_for(lock, std::chrono::milliseconds(20), mayRun);
            if (!running_) break;
            if (!mayRun()) continue;
            // One credit pays for a whole pass, which is five frames when interleaveFive is set.
            if (params_.count(0x2028) && params_[0x2028] != 0) --triggerCredits_;
            setup = stream_;
            faults = streamFaults_;
            // Seeded before the first frame, so a run with the same traffic and seed loses the
            // same packets. A seed set later is not taken up.
            if (frame == 0) random.seed(faults.seed);
            const int inFlight = faults.interleaveFive ? 5 : 1;
            for (int k = 0; k < inFlight; ++k) {
                // With restartAfter at 100, frame 100 is followed by frame 1, as if the camera had
                // started anew.
                if (faults.restartAfter && sinceRestart == faults.restartAfter) {
                    frame = 0;
                    sinceRestart = 0;
                }
                ++frame;
                ++sinceRestart;
                frames.push_back(BuildFrame(frame, setup));
                history_[frame] = frames.back();
                while (history_.size() > kHistoryFrames) history_.erase(history_.begin());
            }
        }
        // The order of first transmissions, interleaved over the frames in flight.
        std::vector<const Packet*> sendList;
        // The frames of a pass share one setup, so they have the same number of packets.
        const size_t count = frames.front().size();
        std::vector<uint32_t> order(count);
        for (uint32_t i = 0; i < count; ++i) order[i] = i;
        // Replaces the first places and leaves the rest in order: {2, 1, 0} sends 2, 1, 0, 3, 4
        // and so on. A list that is not a permutation of its own places repeats some packets and
        // leaves others out.
        for (size_t i = 0; i < faults.order.size() && i < count; ++i) order[i] = faults.order[i];
        // Goes by index first and frame second: packet 0 of each frame, then packet 1 of each.
        for (uint32_t i : order)
            for (const auto& packets : frames)
                if (i < packets.size()) sendList.push_back(&packets[i]);
        std::uniform_real_distribution<double> chance(0, 1);
        const size_t h0 = vandrel::HeaderSizeOf(config_.desc.hsizeCode) - np::kStreamHeader;
        for (const Packet* packet : sendList) {
            const uint32_t index = np::GetU32(packet->data() + h0 + 8);
            // Hits the same indexes in each frame: burstStart 10 with burstLength 3 drops packets
            // 10, 11 and 12.
            const bool burst = faults.burstLength && index >= faults.burstStart &&
                               index < faults.burstStart + faults.burstLength;
            if (burst || (faults.lossRate > 0 && chance(random) < faults.lossRate)) continue;
            // The changed count goes into a copy, so a later resend carries the true one.
            Packet sent = *packet;
            if (faults.countChangeAt && index >= faults.countChangeAt) {
                np::PutU32(&sent[h0 + 12], np::GetU32(&sent[h0 + 12]) + 1);
            }
            SendPacket(sent, setup.host);
            if (faults.duplicates) SendPacket(sent, setup.host);
        }
        if (faults.oversize) {
            // 64 bytes longer than a full packet of this setup, and without a stream header.
            Packet big(vandrel::HeaderSizeOf(config_.desc.hsizeCode) + setup.payload + 64, 0xAB);
            SendPacket(big, setup.host);
        }
        // Counts frames built and put on the way, even if the faults dropped some or all of their
        // packets.
        framesSent_.fetch_add(static_cast<uint32_t>(frames.size()));
        if (!faults.noControl) {
            // Names the last frame of the pass. Stamping the time afterwards holds back the
            // keep-alive that RunTimers would send.
            SendControl(np::kAck, frame, setup.host);
            std::lock_guard<std::mutex> lock(mutex_);
            lastControlMs_ = NowMs();
        }
        // Frame pacing.
        const uint64_t period = static_cast<uint64_t>(1e9 / std::max(1.0, config_.framesPerSecond));
        // Moving the old deadline on, instead of counting from now, takes the sending time out of
        // the pause: at 10 frames per second a send of 30 ms leaves 70 ms to sleep.
        nextFrameNs += period;
        const uint64_t now = NowNs();
        if (nextFrameNs > now) {
            const uint64_t wait = nextFrameNs - now;
            timespec ts{static_cast<time_t>(wait / 1000000000ull),
                        static_cast<long>(wait % 1000000000ull)};
            nanosleep(&ts, nullptr);
        } else {
            // Already late: starting over from now keeps missed periods from being made up in a
            // burst.
            nextFrameNs = now;
        }
    }
}

}  // namespace netsim
