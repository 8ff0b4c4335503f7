#pragma once
// Locks of the pipeline that never throw. A failed lock is reported to the
// operation that asked for it, which then fails; no exception can leave the
// library through a pipeline lock.
#include <pthread.h>

#include <cstdint>

namespace vandrel {

class PlMutex {
  public:
    // A recursive mutex may be locked again by the thread that holds it.
    explicit PlMutex(bool recursive = false) noexcept;
    ~PlMutex();
    PlMutex(const PlMutex&) = delete;
    PlMutex& operator=(const PlMutex&) = delete;

    // False (logged) when the lock could not be taken.
    bool Lock() noexcept;
    void Unlock() noexcept;
    pthread_mutex_t* native() noexcept { return &mutex_; }

  private:
    pthread_mutex_t mutex_;
    bool valid_ = false;
};

// Holds a PlMutex for a scope; test `locked()` before touching what it guards.
class PlLock {
  public:
    explicit PlLock(PlMutex& mutex) noexcept : mutex_(mutex), locked_(mutex.Lock()) {}
    ~PlLock() {
        if (locked_) mutex_.Unlock();
    }
    PlLock(const PlLock&) = delete;
    PlLock& operator=(const PlLock&) = delete;
    bool locked() const noexcept { return locked_; }

  private:
    PlMutex& mutex_;
    bool locked_;
};

class PlCondition {
  public:
    PlCondition() noexcept;
    ~PlCondition();
    PlCondition(const PlCondition&) = delete;
    PlCondition& operator=(const PlCondition&) = delete;

    // The caller holds `mutex`. False when the wait failed.
    bool Wait(PlMutex& mutex) noexcept;
    void NotifyOne() noexcept;

  private:
    pthread_cond_t cond_;
    bool valid_ = false;
};

// One waiter's wake-up record: a mutex, a condition and a command word.
// `command` > 0 means work to do; the waiter sets it back to 0.
struct WorkerSync {
    PlMutex mutex;
    PlCondition cond;
    uint32_t command = 0;

    // Sets the command to 1 and wakes the waiter. False when the lock failed.
    bool Signal() noexcept;
    // Waits until the command is above 0 and clears it. False when a lock or
    // the wait failed.
    bool Wait() noexcept;
};

}  // namespace vandrel
