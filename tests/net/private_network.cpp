/*
 * Moves the process into a fresh network namespace during static initialisation and keeps the
 * outcome for the accessors to report. Enter makes the namespace, brings loopback up and then
 * checks that no other interface exists, stopping at the first failure with a reason in g_problem.
 */
#include "tests/net/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace nettest {
namespace {

// Must stay above g_private: globals in one file are constructed in order, and Enter writes here
// while g_private is being initialised.
std::string g_problem;

bool WriteFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// As root a network namespace alone; otherwise inside a user namespace of
// our own, which grants the right to make one.
bool EnterNamespace() {
    if (::unshare(CLONE_NEWNET) == 0) return true;
    const int firstError = errno;
    // Read before the second unshare, because inside a new user namespace the ids are unmapped
    // until the maps are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        g_problem =
            std::string("unshare: ") + std::strerror(firstError) + ", then " + std::strerror(errno);
        return false;
    }
    // The kernel refuses an unprivileged gid_map unless setgroups is denied first. A map of "0
    // 1000 1" makes user 1000 root inside.
    WriteFile("/proc/self/setgroups", "deny");
    WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    return true;
}

bool LoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // Added to the flags just read, so the others are kept.
    request.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

bool OnlyLoopback() {
    struct if_nameindex* names = ::if_nameindex();
    if (!names) return false;
    bool only = true;
    for (struct if_nameindex* n = names; n->if_index != 0; ++n)
        only &= std::strcmp(n->if_name, "lo") == 0;
    ::if_freenameindex(names);
    return only;
}

bool Enter() {
    if (!EnterNamespace()) return false;
    if (!LoopbackUp()) {
        g_problem = "loopback would not come up";
        return false;
    }
    if (!OnlyLoopback()) {
        g_problem = "the namespace has interfaces besides lo";
        return false;
    }
    return true;
}

// Before main: no thread exists yet, so the whole program lives in it.
const bool g_private = Enter();

}  // namespace

bool InPrivateNetwork() {
    return g_private;
}
const std::string& PrivateNetworkProblem() {
    return g_problem;
}

}  // namespace nettest
