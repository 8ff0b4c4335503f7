/*
 * Simulates overlapped device I/O from per-path scripts. Open maps a new handle to a path, and
 * handles of the same path share one Device with its script, answers and transfers. Read turns a
 * script step into a transfer that ends in Finish, either at once, through CompleteNext or by
 * cancelling, and OverlappedResult then collects and removes it. mutex_ guards all of this and
 * stays held while events_ is called, so the locks are taken in that order.
 */
#include "sim/win/fake_device_io.h"

#include <algorithm>
#include <cstring>

#include "win/utf16.h"

namespace vandrel::winsim {

void FakeDeviceIo::AddDevice(const WideString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] creates the entry if needed and leaves an existing device, with its script, as it
    // is.
    devices_[path];
}

void FakeDeviceIo::FailOpen(const WideString& path, DWORD error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also creates the device if needed. Error 0 lets it open again, and handles already open are
    // unaffected.
    devices_[path].openError = error;
}

void FakeDeviceIo::ScriptRead(const WideString& path, ReadStep step) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[path].script.push_back(step);
}

void FakeDeviceIo::AnswerControl(const WideString& path, DWORD code, ControlAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[path].answers[code] = std::move(answer);
}

void FakeDeviceIo::CancelReadsOnControl(const WideString& path, DWORD code) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[path].cancelling.push_back(code);
}

void FakeDeviceIo::QueueControlAnswer(const WideString& path, DWORD code, ControlAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_[path].queued[code].push_back(std::move(answer));
}

size_t FakeDeviceIo::PendingReads(const WideString& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = devices_.find(path);
    if (it == devices_.end()) return 0;
    // Counts reads past the script too, although CompleteNext cannot finish those.
    return static_cast<size_t>(std::count_if(it->second.transfers.begin(),
                                             it->second.transfers.end(),
                                             [](const Transfer& t) { return !t.done; }));
}

size_t FakeDeviceIo::OpenDevices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
}

std::vector<std::pair<DWORD, std::vector<BYTE>>> FakeDeviceIo::Controls(
    const WideString& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = devices_.find(path);
    return it == devices_.end() ? decltype(it->second.controls){} : it->second.controls;
}

// The caller holds mutex_. Entries of devices_ are not erased and std::map keeps their addresses
// stable, so the pointer survives the wait in OverlappedResult.
FakeDeviceIo::Device* FakeDeviceIo::DeviceOf(Handle handle) {
    const auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
    return it == handles_.end() ? nullptr : &devices_[it->second];
}

Handle FakeDeviceIo::Open(const win::WCHAR* path, DWORD* error) {
    const WideString name = path ? path : WideString();
    journal_.Add("devices.open " + win::NarrowUtf8(name));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = devices_.find(name);
    const DWORD failure = it == devices_.end() ? win::kErrorFileNotFound : it->second.openError;
    if (failure) {
        if (error) *error = failure;
        return win::InvalidHandle();
    }
    // Ids are not reused, so a closed handle stays invalid instead of reaching a device opened
    // later.
    const uintptr_t id = next_++;
    handles_[id] = name;
    if (error) *error = 0;
    return reinterpret_cast<Handle>(id);
}

Handle FakeDeviceIo::OpenForReports(const win::WCHAR* path, DWORD* error) {
    return Open(path, error);
}

DWORD FakeDeviceIo::Control(Handle device, DWORD code, const void* in, DWORD inSize, void* out,
                            DWORD outSize, DWORD* returned) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (returned) *returned = 0;
    Device* d = DeviceOf(device);
    if (!d) return win::kErrorInvalidHandle;
    const auto* bytes = static_cast<const BYTE*>(in);
    // Recorded before an answer is chosen, so failing controls are listed too. A null input is
    // stored as empty whatever inSize says.
    d->controls.emplace_back(code, std::vector<BYTE>(bytes, bytes + (bytes ? inSize : 0)));
    // Cancelling comes before the answer is looked up, so the reads end even when the control
    // itself returns an error.
    if (std::find(d->cancelling.begin(), d->cancelling.end(), code) != d->cancelling.end())
        CancelLocked(*d);
    ControlAnswer answer;
    auto& queued = d->queued[code];
    if (!queued.empty()) {
        answer = std::move(queued.front());
        queued.pop_front();
    } else {
        const auto standing = d->answers.find(code);
        if (standing == d->answers.end()) return win::kErrorInvalidFunction;
        answer = standing->second;
    }
    if (answer.error) return answer.error;
    // A long answer is cut without an error: 8 bytes into a 4-byte buffer copy 4, report 4 and
    // return 0.
    const auto n = std::min<DWORD>(outSize, static_cast<DWORD>(answer.output.size()));
    if (n && out) std::memcpy(out, answer.output.data(), n);
    if (returned) *returned = n;
    return 0;
}

// Ends a transfer; the caller holds mutex_. The buffer is filled before the event is set, so a
// thread woken by the event finds its data. A step of 64 bytes into a 16-byte buffer transfers 16;
// an error transfers 0 and leaves the buffer alone.
void FakeDeviceIo::Finish(Transfer& t, DWORD error) {
    t.done = true;
    t.error = error;
    t.bytes = error ? 0 : std::min(t.step.bytes, t.size);
    if (!error && t.buffer) std::memset(t.buffer, t.step.fill, t.bytes);
    if (t.overlapped && t.overlapped->event) events_.Set(t.overlapped->event);
    finished_.notify_all();
}

DWORD FakeDeviceIo::Read(Handle device, void* buffer, DWORD size, DWORD* read,
                         win::Overlapped* overlapped) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (read) *read = 0;
    Device* d = DeviceOf(device);
    if (!d) return win::kErrorInvalidHandle;
    // A read past the script runs until it is cancelled.
    const bool scripted = !d->script.empty();
    ReadStep step = ReadStep::Pending(0, win::kErrorOperationAborted);
    if (scripted) {
        step = d->script.front();
        d->script.pop_front();
    }
    // The step is used up, but no transfer starts and the event is not touched.
    if (step.kind == ReadStep::Kind::kFail) return step.error;
    if (overlapped) {
        overlapped->internal = 0;
        // Clears a signal left from an earlier read, which would end the wait for this one too
        // soon. It has to precede Finish, which sets the event.
        if (overlapped->event) events_.Reset(overlapped->event);
    }
    Transfer t;
    t.overlapped = overlapped;
    t.buffer = static_cast<BYTE*>(buffer);
    t.size = size;
    t.step = step;
    if (step.kind == ReadStep::Kind::kDone) {
        // Runs before the transfer is copied into the list, so the stored copy is already marked
        // done.
        Finish(t, 0);
        if (read) *read = t.bytes;
        // An overlapped read done at once still has its result to collect.
        if (overlapped) d->transfers.push_back(t);
        return 0;
    }
    t.completable = scripted;
    // Only the pointers are stored, so the buffer and the Overlapped must stay alive until the
    // read is finished or cancelled.
    d->transfers.push_back(t);
    return win::kErrorIoPending;
}

bool FakeDeviceIo::CompleteNext(const WideString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = devices_.find(path);
    if (it == devices_.end()) return false;
    for (Transfer& t : it->second.transfers) {
        // Transfers are kept in starting order, so the first match is the oldest. It stays listed
        // after Finish until its result is collected.
        if (t.done || !t.completable) continue;
        Finish(t, t.step.error);
        return true;
    }
    return false;
}

DWORD FakeDeviceIo::OverlappedResult(Handle device, win::Overlapped* overlapped, DWORD* transferred,
                                     bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (transferred) *transferred = 0;
    Device* d = DeviceOf(device);
    if (!d) return win::kErrorInvalidHandle;
    const auto find = [&] {
        return std::find_if(d->transfers.begin(), d->transfers.end(),
                            [&](const Transfer& t) { return t.overlapped == overlapped; });
    };
    auto it = find();
    if (it == d->transfers.end()) return win::kErrorInvalidParameter;
    if (!it->done) {
        if (!wait) return win::kErrorIoIncomplete;
        finished_.wait(lock, [&] {
            // Searched again at each wake-up, because other threads may add or erase transfers
            // while the lock is released, which invalidates deque iterators. If Close has cleared
            // the list, the wait ends with kErrorInvalidParameter.
            it = find();
            return it == d->transfers.end() || it->done;
        });
        if (it == d->transfers.end()) return win::kErrorInvalidParameter;
    }
    const DWORD error = it->error;
    if (transferred) *transferred = it->bytes;
    // A result can be collected once; asking again for the same Overlapped finds nothing unless a
    // new read has used it.
    d->transfers.erase(it);
    return error;
}

DWORD FakeDeviceIo::Cancel(Handle device) {
    std::lock_guard<std::mutex> lock(mutex_);
    Device* d = DeviceOf(device);
    if (!d) return win::kErrorInvalidHandle;
    CancelLocked(*d);
    return 0;
}

// The caller holds mutex_. Cancelled transfers stay in the list, so their aborted result can still
// be collected.
void FakeDeviceIo::CancelLocked(Device& d) {
    for (Transfer& t : d.transfers)
        if (!t.done) Finish(t, win::kErrorOperationAborted);
}

void FakeDeviceIo::Close(Handle device) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(reinterpret_cast<uintptr_t>(device));
    if (it == handles_.end()) return;
    Device& d = devices_[it->second];
    // Finishing first sets the events and wakes collectors; clearing the list at once would leave
    // threads waiting on those events asleep.
    for (Transfer& t : d.transfers)
        if (!t.done) Finish(t, win::kErrorOperationAborted);
    d.transfers.clear();
    handles_.erase(it);
}

}  // namespace vandrel::winsim
