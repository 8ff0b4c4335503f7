/*
 * Opens devices and runs controls, reads and cancels on them, with Win32 error codes as results
 * and 0 for success. Open gives a handle for overlapped I/O, OpenForReports a synchronous one that
 * lets others open the device for reading. Control waits for its own request to end, while Read
 * can return with the request still running, to be collected through OverlappedResult.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

HANDLE Native(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
// The caller's record is used in place, so it must stay at its address until its request has
// ended.
OVERLAPPED* Native(Overlapped* overlapped) {
    return reinterpret_cast<OVERLAPPED*>(overlapped);
}

class Win32DeviceIoBody final : public DeviceIo {
  public:
    Handle Open(const WCHAR* path, DWORD* error) override {
        const HANDLE device = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (error) *error = device == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        // A failed open gives INVALID_HANDLE_VALUE, not null; compare with InvalidHandle().
        return reinterpret_cast<Handle>(device);
    }

    Handle OpenForReports(const WCHAR* path, DWORD* error) override {
        const HANDLE device = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        if (error) *error = device == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        return reinterpret_cast<Handle>(device);
    }

    // The device is open for overlapped I/O, so even a control the caller sees
    // as plain runs on an overlapped record of its own and is waited for here.
    DWORD Control(Handle device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                  DWORD* returned) override {
        if (returned) *returned = 0;
        OVERLAPPED overlapped{};
        // An event of its own keeps the wait from ending when another request on the same handle
        // completes.
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!overlapped.hEvent) return ::GetLastError();
        ::DWORD count = 0;
        DWORD error = 0;
        if (!::DeviceIoControl(Native(device), code, const_cast<void*>(in), inSize, out, outSize,
                               nullptr, &overlapped)) {
            error = ::GetLastError();
            // Pending means started, not failed: 997 becomes 0 and the wait below runs, while an
            // error such as 5 skips the wait and is returned.
            if (error == ERROR_IO_PENDING) error = 0;
        }
        if (error == 0 && !::GetOverlappedResult(Native(device), &overlapped, &count, TRUE))
            error = ::GetLastError();
        ::CloseHandle(overlapped.hEvent);
        if (returned) *returned = count;
        return error;
    }

    DWORD Read(Handle device, void* buffer, DWORD size, DWORD* read,
               Overlapped* overlapped) override {
        if (read) *read = 0;
        // A read still running comes back as ERROR_IO_PENDING (997); the buffer and the record
        // must then outlive this call.
        if (!::ReadFile(Native(device), buffer, size, nullptr, Native(overlapped)))
            return ::GetLastError();
        ::DWORD count = 0;
        if (read && ::GetOverlappedResult(Native(device), Native(overlapped), &count, FALSE))
            *read = count;
        return 0;
    }

    DWORD OverlappedResult(Handle device, Overlapped* overlapped, DWORD* transferred,
                           bool wait) override {
        ::DWORD count = 0;
        const BOOL done =
            ::GetOverlappedResult(Native(device), Native(overlapped), &count, wait ? TRUE : FALSE);
        if (transferred) *transferred = count;
        // Without wait, a request still running gives ERROR_IO_INCOMPLETE (996).
        return done ? 0 : ::GetLastError();
    }

    DWORD Cancel(Handle device) override {
        // A null record asks to cancel all of this process's requests on the handle, whichever
        // thread issued them. The call does not wait for them to end.
        if (::CancelIoEx(Native(device), nullptr)) return 0;
        const DWORD error = ::GetLastError();
        return error == ERROR_NOT_FOUND ? 0 : error;  // nothing was running
    }

    void Close(Handle device) override { ::CloseHandle(Native(device)); }
};

}  // namespace

DeviceIo& Win32DeviceIo() {
    static auto* body = new Win32DeviceIoBody;
    return *body;
}

}  // namespace vandrel::win
#endif
