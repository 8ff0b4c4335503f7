#pragma once
// A second network namespace for tests that need a real Ethernet link: a
// thread that lives in a namespace of its own, and the routing requests that
// make a veth pair between it and the test's namespace.
#include <sys/types.h>

#include <cstdint>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

class NamespaceThread {
  public:
    NamespaceThread();
    ~NamespaceThread();
    bool ok() const { return ok_; }
    pid_t tid() const { return tid_; }
    // Runs `work` on the thread, inside its namespace, and waits for it.
    // Threads and sockets made there belong to that namespace.
    void Run(const std::function<void()>& work);

  private:
    void Main();
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::function<void()> work_;
    bool ready_ = false, ok_ = false, quit_ = false, busy_ = false;
    pid_t tid_ = 0;
};

// Routing requests in the calling thread's namespace; false when refused.
bool CreateVethPair(const std::string& name, const std::string& peer, pid_t peerNamespaceTid);
bool SetLinkUp(const std::string& name);
bool SetMtu(const std::string& name, uint32_t mtu);
bool AddAddress(const std::string& name, const std::string& ip, int prefix);
bool DeleteAddress(const std::string& name, const std::string& ip, int prefix);

}  // namespace nettest
