/*
 * Sets up network links by writing rtnetlink messages by hand, and keeps a thread in a network
 * namespace of its own. A RouteRequest is filled front to back, then Send opens a socket, passes
 * the message to the kernel and waits for the verdict. Socket and interface lookup belong to the
 * calling thread's namespace, so to configure the far end of a veth pair the same functions are
 * called through NamespaceThread::Run. That thread and its callers share one job slot and a few
 * flags under one mutex and one condition variable.
 */
#include "tests/net/net_namespaces.h"

#include <arpa/inet.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace nettest {
namespace {

// One routing request under construction: header, fixed part, attributes.
class RouteRequest {
  public:
    // NLM_F_ACK makes the kernel answer success as well as failure, which Send relies on when it
    // waits. The sequence number can stay 1, as each Send has a socket of its own with one request
    // on it.
    RouteRequest(uint16_t type, uint16_t flags) {
        buffer_.resize(NLMSG_HDRLEN);
        header()->nlmsg_type = type;
        header()->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | flags;
        header()->nlmsg_seq = 1;
    }
    // Goes in before the first attribute. There is no padding: the structures used here, ifinfomsg
    // with 16 bytes and ifaddrmsg with 8, already end on a 4-byte boundary.
    template <typename T>
    void Fixed(const T& part) {
        Append(&part, sizeof part);
    }
    // The length covers header and data but not the padding after them: "veth" with its final zero
    // has 5 bytes, so rta_len is 9 and the buffer grows by 12.
    void Attribute(uint16_t type, const void* data, size_t length) {
        rtattr a{};
        a.rta_type = type;
        a.rta_len = static_cast<unsigned short>(RTA_LENGTH(length));
        Append(&a, sizeof a);
        Append(data, length);
        Align();
    }
    void Text(uint16_t type, const std::string& text) {
        Attribute(type, text.c_str(), text.size() + 1);
    }
    template <typename T>
    void Value(uint16_t type, T v) {
        Attribute(type, &v, sizeof v);
    }
    // A nested attribute: its length is fixed when Close is called.
    size_t Open(uint16_t type) {
        // An offset and not a pointer, since later appends may move the buffer.
        const size_t at = buffer_.size();
        rtattr a{};
        a.rta_type = type;
        Append(&a, sizeof a);
        return at;
    }
    // The length runs from the attribute's header to the present end of the buffer, so inner
    // attributes are closed before outer ones and nothing may be added to it afterwards.
    void Close(size_t at) {
        rtattr a;
        std::memcpy(&a, &buffer_[at], sizeof a);
        a.rta_len = static_cast<unsigned short>(buffer_.size() - at);
        std::memcpy(&buffer_[at], &a, sizeof a);
    }
    bool Send() {
        header()->nlmsg_len = static_cast<uint32_t>(buffer_.size());
        const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (fd < 0) return false;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        bool ok =
            ::sendto(fd, buffer_.data(), buffer_.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
                     sizeof kernel) == static_cast<ssize_t>(buffer_.size());
        alignas(nlmsghdr) char answer[4096];
        const ssize_t n = ok ? ::recv(fd, answer, sizeof answer, 0) : -1;
        ::close(fd);
        // A failed send or receive arrives here as -1 and is refused like an answer too short to
        // hold a verdict.
        if (n < static_cast<ssize_t>(NLMSG_HDRLEN + sizeof(nlmsgerr))) return false;
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        if (reply->nlmsg_type != NLMSG_ERROR) return false;
        // An acknowledgement is an error message with code 0; a refusal carries a negative errno.
        return reinterpret_cast<const nlmsgerr*>(NLMSG_DATA(reply))->error == 0;
    }

  private:
    // Worked out anew at each call, because growing the buffer can move it.
    nlmsghdr* header() { return reinterpret_cast<nlmsghdr*>(buffer_.data()); }
    void Append(const void* data, size_t length) {
        const auto* p = static_cast<const uint8_t*>(data);
        buffer_.insert(buffer_.end(), p, p + length);
    }
    void Align() { buffer_.resize(NLMSG_ALIGN(buffer_.size()), 0); }
    std::vector<uint8_t> buffer_;
};

bool AddressRequest(uint16_t type, uint16_t flags, const std::string& name, const std::string& ip,
                    int prefix) {
    const unsigned index = ::if_nametoindex(name.c_str());
    in_addr address{};
    if (index == 0 || ::inet_pton(AF_INET, ip.c_str(), &address) != 1) return false;
    RouteRequest r(type, flags);
    ifaddrmsg fixed{};
    fixed.ifa_family = AF_INET;
    fixed.ifa_prefixlen = static_cast<unsigned char>(prefix);
    fixed.ifa_index = index;
    r.Fixed(fixed);
    r.Attribute(IFA_LOCAL, &address, sizeof address);
    r.Attribute(IFA_ADDRESS, &address, sizeof address);
    return r.Send();
}

}  // namespace

NamespaceThread::NamespaceThread() {
    // Started in the body, when the mutex, the condition variable and the flags that Main uses
    // have been constructed.
    thread_ = std::thread([this] { Main(); });
    std::unique_lock<std::mutex> lock(mutex_);
    // After this wait ok_ and tid_ no longer change, so their getters need no lock.
    cond_.wait(lock, [this] { return ready_; });
}

NamespaceThread::~NamespaceThread() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    cond_.notify_all();
    thread_.join();
}

void NamespaceThread::Main() {
    // Moves the calling thread alone; the rest of the process keeps its namespace. If it fails,
    // the thread still serves Run, but in the old namespace, and ok() is false.
    const bool ok = ::unshare(CLONE_NEWNET) == 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ok_ = ok;
        tid_ = static_cast<pid_t>(::syscall(SYS_gettid));
        ready_ = true;
    }
    cond_.notify_all();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return quit_ || busy_; });
        // Looked at before quit_, so a job already handed over is finished before the thread ends.
        if (busy_) {
            std::function<void()> work = std::move(work_);
            // The job runs unlocked; busy_ stays true meanwhile and holds Run back.
            lock.unlock();
            work();
            lock.lock();
            busy_ = false;
            cond_.notify_all();
            continue;
        }
        if (quit_) return;
    }
}

// Returns after the work is done, so `work` may refer to the caller's locals. There is one slot,
// so calls must come one at a time, and never from inside `work`, which would wait for itself.
void NamespaceThread::Run(const std::function<void()>& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = work;
    busy_ = true;
    cond_.notify_all();
    cond_.wait(lock, [this] { return !busy_; });
}

bool CreateVethPair(const std::string& name, const std::string& peer, pid_t peerNamespaceTid) {
    RouteRequest r(RTM_NEWLINK, NLM_F_CREATE | NLM_F_EXCL);
    ifinfomsg fixed{};
    fixed.ifi_family = AF_UNSPEC;
    r.Fixed(fixed);
    r.Text(IFLA_IFNAME, name);
    const size_t linkInfo = r.Open(IFLA_LINKINFO);
    r.Text(IFLA_INFO_KIND, "veth");
    const size_t data = r.Open(IFLA_INFO_DATA);
    // The peer is described like a link of its own, fixed part first. For a peer name of two
    // letters this block has 4 + 16 + 8 + 8 = 36 bytes.
    const size_t peerInfo = r.Open(VETH_INFO_PEER);
    ifinfomsg peerFixed{};
    peerFixed.ifi_family = AF_UNSPEC;
    r.Fixed(peerFixed);
    r.Text(IFLA_IFNAME, peer);
    // Creates the peer directly in that thread's namespace, where it must then be configured.
    r.Value<uint32_t>(IFLA_NET_NS_PID, static_cast<uint32_t>(peerNamespaceTid));
    r.Close(peerInfo);
    r.Close(data);
    r.Close(linkInfo);
    return r.Send();
}

namespace {

// A change of the link `name`: its flags under `change`, and what `more`
// adds; false when there is no such link or the change was refused.
template <typename More>
bool ChangeLink(const std::string& name, unsigned flags, unsigned change, More more) {
    const unsigned index = ::if_nametoindex(name.c_str());
    if (index == 0) return false;
    RouteRequest r(RTM_NEWLINK, 0);
    ifinfomsg fixed{};
    fixed.ifi_family = AF_UNSPEC;
    fixed.ifi_index = static_cast<int>(index);
    fixed.ifi_flags = flags;
    // Flags outside this mask keep their state; SetMtu passes 0 for both and so leaves them alone.
    fixed.ifi_change = change;
    r.Fixed(fixed);
    more(r);
    return r.Send();
}

}  // namespace

bool SetLinkUp(const std::string& name) {
    return ChangeLink(name, IFF_UP, IFF_UP, [](RouteRequest&) {});
}

bool SetMtu(const std::string& name, uint32_t mtu) {
    return ChangeLink(name, 0, 0, [mtu](RouteRequest& r) { r.Value<uint32_t>(IFLA_MTU, mtu); });
}

bool AddAddress(const std::string& name, const std::string& ip, int prefix) {
    return AddressRequest(RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL, name, ip, prefix);
}

bool DeleteAddress(const std::string& name, const std::string& ip, int prefix) {
    return AddressRequest(RTM_DELADDR, 0, name, ip, prefix);
}

}  // namespace nettest
