#pragma once
// The calls the fakes saw, in the order they came, shared by all fakes of one
// set so that the order across seams shows.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel::winsim {

class FakeJournal {
  public:
    void Add(std::string entry);
    std::vector<std::string> Entries() const;
    // Entries that begin with `prefix`, in order.
    std::vector<std::string> Matching(std::string_view prefix) const;
    size_t Count(std::string_view prefix) const;
    // Waits (at most `ms`, a guard against a hang) until an entry beginning
    // with `prefix` has been added; true when one is there.
    bool WaitFor(std::string_view prefix, uint32_t ms = 10000) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<std::string> entries_;
};

}  // namespace vandrel::winsim
