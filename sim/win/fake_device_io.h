#pragma once
// Devices opened by path with a scripted answer per call: each read takes the
// next step of its device's script (done at once with a byte count, pending
// until the test completes it or the read is cancelled, or failed with an
// error such as 995, 31, 121 or 998); I/O controls answer per control code.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "sim/win/fake_events.h"
#include "sim/win/fake_journal.h"
#include "win/device_io.h"

namespace vandrel::winsim {

using win::BYTE;
using win::DWORD;
using win::Handle;
using win::WideString;

// One read's answer.
struct ReadStep {
    enum class Kind { kDone, kPending, kFail };
    Kind kind = Kind::kDone;
    DWORD bytes = 0;  // kDone and kPending: bytes transferred
    DWORD error = 0;  // kFail: the error at once; kPending: the completion's
    BYTE fill = 0;    // the transferred bytes' value

    static ReadStep Done(DWORD bytes, BYTE fill = 0) { return {Kind::kDone, bytes, 0, fill}; }
    // Completes when the test calls CompleteNext (with `error`, 0 by default).
    static ReadStep Pending(DWORD bytes, DWORD error = 0, BYTE fill = 0) {
        return {Kind::kPending, bytes, error, fill};
    }
    static ReadStep Fail(DWORD error) { return {Kind::kFail, 0, error, 0}; }
};

// One I/O control's answer.
struct ControlAnswer {
    DWORD error = 0;
    std::vector<BYTE> output;  // copied out, cut to the caller's size
};

class FakeDeviceIo final : public win::DeviceIo {
  public:
    FakeDeviceIo(FakeJournal& journal, FakeEvents& events) : journal_(journal), events_(events) {}

    void AddDevice(const WideString& path);
    void FailOpen(const WideString& path, DWORD error);
    // Appends to the device's read script; a read past the script stays
    // pending until cancelled.
    void ScriptRead(const WideString& path, ReadStep step);
    void AnswerControl(const WideString& path, DWORD code, ControlAnswer answer);
    // Answers the next calls of `code`, one each in order, before its
    // standing answer of AnswerControl.
    void QueueControlAnswer(const WideString& path, DWORD code, ControlAnswer answer);

    // An I/O control of `code` (answered as scripted) also cancels the
    // device's running reads, as the driver's pipe abort does.
    void CancelReadsOnControl(const WideString& path, DWORD code);

    // Completes the oldest pending read of the device; false when none.
    bool CompleteNext(const WideString& path);
    size_t PendingReads(const WideString& path) const;
    size_t OpenDevices() const;
    // The input bytes of every I/O control the device received, in order.
    std::vector<std::pair<DWORD, std::vector<BYTE>>> Controls(const WideString& path) const;

    Handle Open(const win::WCHAR* path, DWORD* error) override;
    // The same devices (and failures) as Open.
    Handle OpenForReports(const win::WCHAR* path, DWORD* error) override;
    DWORD Control(Handle device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                  DWORD* returned) override;
    DWORD Read(Handle device, void* buffer, DWORD size, DWORD* read,
               win::Overlapped* overlapped) override;
    DWORD OverlappedResult(Handle device, win::Overlapped* overlapped, DWORD* transferred,
                           bool wait) override;
    DWORD Cancel(Handle device) override;
    void Close(Handle device) override;

  private:
    struct Transfer {
        win::Overlapped* overlapped = nullptr;
        BYTE* buffer = nullptr;
        DWORD size = 0;
        ReadStep step;
        bool completable = false;  // CompleteNext may finish it
        bool done = false;
        DWORD error = 0;
        DWORD bytes = 0;
    };
    struct Device {
        std::deque<ReadStep> script;
        std::map<DWORD, ControlAnswer> answers;
        std::map<DWORD, std::deque<ControlAnswer>> queued;
        std::vector<std::pair<DWORD, std::vector<BYTE>>> controls;
        std::deque<Transfer> transfers;  // started, not yet collected
        DWORD openError = 0;
        std::vector<DWORD> cancelling;  // control codes that cancel the reads
    };
    void CancelLocked(Device& d);
    Device* DeviceOf(Handle handle);
    void Finish(Transfer& t, DWORD error);

    FakeJournal& journal_;
    FakeEvents& events_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::map<WideString, Device> devices_;
    std::map<uintptr_t, WideString> handles_;
    uintptr_t next_ = 0x3000;
};

}  // namespace vandrel::winsim
