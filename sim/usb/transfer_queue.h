#pragma once
// Intrusive queues of host transfers. A transfer sits in at most one queue of
// each kind at a time (in flight on its context, completed and waiting for its
// callback, waiting for data on its endpoint), and moving it between queues
// allocates nothing: the frame-read benchmarks count every allocation of a
// streaming frame, and the simulated bus must not add any.
#include <cstddef>

namespace vandrel::usbsim::detail {

struct TransferPriv;

enum QueueKind { kInflightQueue, kReadyQueue, kEndpointQueue, kQueueKinds };

struct QueueLink {
    TransferPriv* prev = nullptr;
    TransferPriv* next = nullptr;
    bool linked = false;
};

class TransferQueue {
  public:
    explicit TransferQueue(QueueKind kind = kEndpointQueue) : kind_(kind) {}
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    bool empty() const { return head_ == nullptr; }
    size_t size() const { return size_; }
    TransferPriv* front() const { return head_; }
    TransferPriv* next(const TransferPriv* p) const;

    void push_back(TransferPriv* p);
    // Takes `p` out; nothing when it is not in a queue of this kind.
    void remove(TransferPriv* p);
    TransferPriv* pop_front();
    // Moves every transfer of `from` to the end of this queue.
    void take_all(TransferQueue& from);

  private:
    QueueLink& Link(TransferPriv* p) const;
    const QueueLink& Link(const TransferPriv* p) const;

    QueueKind kind_;
    TransferPriv* head_ = nullptr;
    TransferPriv* tail_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vandrel::usbsim::detail
