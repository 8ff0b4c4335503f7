#pragma once
// The device I/O seam: a device opened by path, I/O controls, overlapped
// reads, their results and their cancellation.
#include "win/win_types.h"

namespace vandrel::win {

// OVERLAPPED in its memory layout: the system's two status words, the file
// offset and the event signalled when the transfer completes. The caller owns
// it until the transfer has completed or been cancelled and collected.
struct Overlapped {
    uintptr_t internal = 0;
    uintptr_t internalHigh = 0;
    DWORD offset = 0;
    DWORD offsetHigh = 0;
    Handle event = nullptr;
};

class DeviceIo {
  public:
    virtual ~DeviceIo() = default;
    // Opens for reading and writing, without sharing, an existing device, for
    // overlapped reads. InvalidHandle() and *error on failure.
    virtual Handle Open(const WCHAR* path, DWORD* error) = 0;
    // Opens for reading and writing, sharing reading, an existing device for
    // plain (not overlapped) I/O, as HID reports are sent.
    virtual Handle OpenForReports(const WCHAR* path, DWORD* error) = 0;
    // One I/O control, completed before it returns; the Win32 error (0 on
    // success) and the output byte count in *returned.
    virtual DWORD Control(Handle device, DWORD code, const void* in, DWORD inSize, void* out,
                          DWORD outSize, DWORD* returned) = 0;
    // Starts a read into `buffer`. 0 when it completed at once (*read set),
    // kErrorIoPending when it runs on (its event is signalled at completion),
    // else the error.
    virtual DWORD Read(Handle device, void* buffer, DWORD size, DWORD* read,
                       Overlapped* overlapped) = 0;
    // The result of a started read: 0 with *transferred, kErrorIoIncomplete
    // while it runs (and `wait` is false), or the read's error (995 for a
    // cancelled read).
    virtual DWORD OverlappedResult(Handle device, Overlapped* overlapped, DWORD* transferred,
                                   bool wait) = 0;
    // Cancels every read still running on the device; each then completes
    // with kErrorOperationAborted. 0 or the error.
    virtual DWORD Cancel(Handle device) = 0;
    virtual void Close(Handle device) = 0;
};

}  // namespace vandrel::win
