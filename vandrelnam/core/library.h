#pragma once
// The library's one state: the program's event callback, the private flags,
// the camera source and the list watcher. Events reach the program through
// Raise, which never runs a callback after Fini returned.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/camera_source.h"

namespace vandrelnam {

class Library {
  public:
    static Library& Instance();
    ~Library();

    void Init(PVANDRELNAM_EVENT_CALLBACK callback, void* context);
    uint32_t PriFlag(uint32_t value, uint32_t mask);
    void Fini();

    // Delivers one event to the program's callback on the calling thread
    // (a thread of this library); false when no callback is set.
    bool Raise(unsigned event, unsigned param);
    // Raises event 1 on a thread of its own and waits for the delivery.
    void ListChanged();

    CameraSource& source();
    uint32_t privateFlags() const { return flags_.load(); }

  private:
    Library() = default;
    void StartWatcher();
    void StopWatcher();
    void Watch();
    static std::vector<std::string> IdsOf(const std::vector<OrvixnamDevice>& devices);

    std::mutex sourceMutex_;
    std::unique_ptr<CameraSource> source_;

    std::mutex deliveryMutex_;  // held while a callback runs
    PVANDRELNAM_EVENT_CALLBACK callback_ = nullptr;
    void* context_ = nullptr;
    std::atomic<uint32_t> flags_{0};

    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watching_ = false;
    std::thread watcher_;
};

}  // namespace vandrelnam
