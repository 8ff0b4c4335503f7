/*
 * Turns pthread failures into return values and builds a wake-up for one waiter on top. An object
 * whose initialisation failed stays invalid, and locking or waiting on it fails without reaching
 * pthread. The command word changes only under its mutex, so a signal sent before the wait begins
 * is still seen.
 */
#include "pipeline/pl_lock.h"

#include "base/log.h"

namespace vandrel {

PlMutex::PlMutex(bool recursive) noexcept {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return;
    if (recursive) pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    valid_ = pthread_mutex_init(&mutex_, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
}

PlMutex::~PlMutex() {
    if (valid_) pthread_mutex_destroy(&mutex_);
}

bool PlMutex::Lock() noexcept {
    const int error = valid_ ? pthread_mutex_lock(&mutex_) : -1;
    if (error != 0) VLOG_ERROR("%s: lock failed, %d", "PlMutex", error);
    return error == 0;
}

void PlMutex::Unlock() noexcept {
    pthread_mutex_unlock(&mutex_);
}

PlCondition::PlCondition() noexcept {
    valid_ = pthread_cond_init(&cond_, nullptr) == 0;
}

PlCondition::~PlCondition() {
    if (valid_) pthread_cond_destroy(&cond_);
}

bool PlCondition::Wait(PlMutex& mutex) noexcept {
    return valid_ && pthread_cond_wait(&cond_, mutex.native()) == 0;
}

void PlCondition::NotifyOne() noexcept {
    if (valid_) pthread_cond_signal(&cond_);
}

bool WorkerSync::Signal() noexcept {
    if (!mutex.Lock()) return false;
    command = 1;
    mutex.Unlock();
    cond.NotifyOne();
    return true;
}

bool WorkerSync::Wait() noexcept {
    if (!mutex.Lock()) return false;
    bool ok = true;
    while (ok && command == 0) ok = cond.Wait(mutex);
    // Two signals ahead of one wait leave the command at 1, so they wake the waiter once.
    if (ok) command = 0;
    mutex.Unlock();
    return ok;
}

}  // namespace vandrel
