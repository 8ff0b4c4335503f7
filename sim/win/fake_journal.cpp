/*
 * Collects entries in one vector under a mutex and answers queries by prefix. Add wakes the
 * threads blocked in WaitFor, which look through the entries again; the readers return copies, so
 * a caller can go through them while other threads keep adding.
 */
#include "sim/win/fake_journal.h"

#include <algorithm>
#include <chrono>

namespace vandrel::winsim {
namespace {

bool Begins(const std::string& entry, std::string_view prefix) {
    return entry.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void FakeJournal::Add(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
    // Waiters may want different prefixes, so all of them are woken to check.
    added_.notify_all();
}

std::vector<std::string> FakeJournal::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<std::string> FakeJournal::Matching(std::string_view prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& e : entries_)
        if (Begins(e, prefix)) out.push_back(e);
    return out;
}

size_t FakeJournal::Count(std::string_view prefix) const {
    return Matching(prefix).size();
}

bool FakeJournal::WaitFor(std::string_view prefix, uint32_t ms) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping, so an entry added earlier, and not cleared since,
    // satisfies the wait at once.
    return added_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const std::string& e) { return Begins(e, prefix); });
    });
}

void FakeJournal::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace vandrel::winsim
