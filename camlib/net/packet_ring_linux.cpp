#include "net/packet_ring.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/log.h"

namespace vandrel {
namespace {

// Blocks of 256 KiB: some 160 packets of 1500 bytes, 30 of 9000; a block
// is handed over full, or after a millisecond once packets are in it.
constexpr uint32_t kBlockBytes = 256 * 1024;
constexpr uint32_t kFrameBytes = 2048;  // the kernel's unit of account only
constexpr uint32_t kBlockTimeoutMs = 1;
constexpr uint32_t kMostBlocks = 16384;
constexpr uint32_t kCaptureBytes = kBlockBytes;

// Takes the packets of the flow and the first fragments of its larger
// datagrams; offsets count from the IPv4 header.
std::vector<sock_filter> FlowFilter(const UdpFlow& flow) {
    const uint32_t source = ntohl(flow.sourceAddress), target = ntohl(flow.targetAddress);
    const uint16_t sourcePort = ntohs(flow.sourcePort), targetPort = ntohs(flow.targetPort);
    return {
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),  // protocol
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 17, 0, 12),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 12),  // source address
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, source, 0, 10),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 16),  // target address
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, target, 0, 8),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),  // fragment offset: no UDP header
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x1FFF, 6, 0),
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),  // the IPv4 header's length
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 0),   // source port
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, sourcePort, 0, 3),
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),  // target port
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, targetPort, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, kCaptureBytes),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
}

bool AttachFilter(int fd, std::vector<sock_filter> code) {
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return ::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

void LogFailure(const char* step) {
    VLOG_DEBUG("%s: %s, errno = %u", "ring", step, static_cast<unsigned>(errno));
}

tpacket_block_desc& BlockHeader(uint8_t* block) {
    return *reinterpret_cast<tpacket_block_desc*>(block);
}

}  // namespace

std::unique_ptr<PacketRing> PacketRing::Open(int ifindex, const UdpFlow& flow, size_t bytes) {
    // Protocol 0: nothing arrives before the filter and the ring are set and
    // the socket is bound.
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        LogFailure("socket");
        return nullptr;
    }
    const auto fail = [fd](const char* step) {
        LogFailure(step);
        ::close(fd);
        return nullptr;
    };
    if (!AttachFilter(fd, FlowFilter(flow))) return fail("filter");
    const int one = 1;
    // This host's own packets to the camera are no business of the ring.
    (void)::setsockopt(fd, SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof one);
    const int version = TPACKET_V3;
    if (::setsockopt(fd, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0)
        return fail("version");
    const size_t wanted = (bytes + kBlockBytes - 1) / kBlockBytes;
    const uint32_t blocks = static_cast<uint32_t>(wanted < 2             ? 2
                                                  : wanted > kMostBlocks ? kMostBlocks
                                                                         : wanted);
    tpacket_req3 request{};
    request.tp_block_size = kBlockBytes;
    request.tp_block_nr = blocks;
    request.tp_frame_size = kFrameBytes;
    request.tp_frame_nr = kBlockBytes / kFrameBytes * blocks;
    request.tp_retire_blk_tov = kBlockTimeoutMs;
    if (::setsockopt(fd, SOL_PACKET, PACKET_RX_RING, &request, sizeof request) != 0)
        return fail("ring");
    void* memory = ::mmap(nullptr, size_t{kBlockBytes} * blocks, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_POPULATE, fd, 0);
    if (memory == MAP_FAILED) return fail("mmap");
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_IP);
    link.sll_ifindex = ifindex;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0) {
        ::munmap(memory, size_t{kBlockBytes} * blocks);
        return fail("bind");
    }
    // Edge-triggered: one wake-up for each block the kernel hands over. The
    // socket itself reads as ready as long as the newest block is held,
    // which it is while that block's frame is still collecting.
    const int waiter = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event interest{};
    interest.events = EPOLLIN | EPOLLET;
    if (waiter < 0 || ::epoll_ctl(waiter, EPOLL_CTL_ADD, fd, &interest) != 0) {
        if (waiter >= 0) ::close(waiter);
        ::munmap(memory, size_t{kBlockBytes} * blocks);
        return fail("epoll");
    }
    VLOG_DEBUG("%s: ifindex = %d, blocks = %u, mem = %u", "ring", ifindex, blocks,
               kBlockBytes * blocks);
    return std::unique_ptr<PacketRing>(
        new PacketRing(fd, waiter, static_cast<uint8_t*>(memory), kBlockBytes, blocks));
}

PacketRing::PacketRing(int fd, int waiter, uint8_t* memory, uint32_t blockBytes,
                       uint32_t blockCount)
    : fd_(fd),
      waiter_(waiter),
      memory_(memory),
      blockBytes_(blockBytes),
      blockCount_(blockCount),
      uses_(blockCount, 0),
      held_(blockCount, 0) {
    heldList_.reserve(blockCount);
}

PacketRing::~PacketRing() {
    ::close(waiter_);
    ::munmap(memory_, bytes());
    ::close(fd_);
}

bool PacketRing::Wait(int timeoutMs) const {
    epoll_event event;
    return ::epoll_wait(waiter_, &event, 1, timeoutMs) > 0;
}

bool PacketRing::NextBlock() {
    if (held_[cursor_]) return false;  // the ring came round to a block still held
    tpacket_block_desc& block = BlockHeader(Block(cursor_));
    if (!(__atomic_load_n(&block.hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER))
        return false;
    current_ = cursor_;
    cursor_ = cursor_ + 1 == blockCount_ ? 0 : cursor_ + 1;
    reader_ = RingBlockReader(Block(current_), blockBytes_);
    return true;
}

void PacketRing::EndBlock() {
    if (uses_[current_] == 0) return Return(current_);
    held_[current_] = 1;
    heldList_.push_back(current_);
}

void PacketRing::ReturnUnused() {
    for (size_t i = 0; i < heldList_.size();) {
        const uint32_t block = heldList_[i];
        if (uses_[block] != 0) {
            ++i;
            continue;
        }
        held_[block] = 0;
        heldList_[i] = heldList_.back();
        heldList_.pop_back();
        Return(block);
    }
}

void PacketRing::Return(uint32_t index) {
    __atomic_store_n(&BlockHeader(Block(index)).hdr.bh1.block_status, TP_STATUS_KERNEL,
                     __ATOMIC_RELEASE);
}

uint32_t PacketRing::TakeDrops() const {
    tpacket_stats_v3 stats{};
    socklen_t length = sizeof stats;
    if (::getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length) != 0) return 0;
    return stats.tp_drops;
}

bool MuteSocket(int fd) {
    return AttachFilter(fd, {BPF_STMT(BPF_RET | BPF_K, 0)});
}

void UnmuteSocket(int fd) {
    const int none = 0;
    (void)::setsockopt(fd, SOL_SOCKET, SO_DETACH_FILTER, &none, sizeof none);
}

}  // namespace vandrel
