#pragma once
// A double-ended queue over one array of slots, used for the frame queues:
// frames circulate between queues every frame, and a node-based queue would
// allocate and free blocks as they move. The capacity is reserved at stream
// start (the buffer count) and only grows when an unexpected entry would not
// fit, so the steady state allocates nothing.
#include <cstddef>
#include <utility>
#include <vector>

namespace vandrel {

template <typename T>
class EntryRing {
  public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return slots_.size(); }

    // Room for at least `count` entries without allocating again.
    void Reserve(size_t count) {
        if (count > slots_.size()) Regrow(count);
    }

    T& front() { return slots_[head_]; }
    const T& front() const { return slots_[head_]; }
    T& back() { return slots_[Index(size_ - 1)]; }

    void push_back(T value) {
        GrowIfFull();
        slots_[Index(size_)] = std::move(value);
        ++size_;
    }
    void push_front(T value) {
        GrowIfFull();
        head_ = head_ == 0 ? slots_.size() - 1 : head_ - 1;
        slots_[head_] = std::move(value);
        ++size_;
    }
    // The popped slot is reset, so what it owned is released at once.
    T pop_back() {
        T& slot = back();
        T value = std::move(slot);
        slot = T{};
        --size_;
        return value;
    }
    T pop_front() {
        T value = std::move(slots_[head_]);
        slots_[head_] = T{};
        head_ = Index(1);
        --size_;
        return value;
    }
    // Every entry is released; the slots stay for the next stream.
    void clear() {
        while (!empty()) pop_back();
        head_ = 0;
    }

  private:
    size_t Index(size_t i) const {
        const size_t at = head_ + i;
        return at < slots_.size() ? at : at - slots_.size();
    }
    void GrowIfFull() {
        if (size_ == slots_.size()) Regrow(slots_.empty() ? 4 : slots_.size() * 2);
    }
    void Regrow(size_t count) {
        std::vector<T> grown(count);
        for (size_t i = 0; i < size_; ++i) grown[i] = std::move(slots_[Index(i)]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<T> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace vandrel
