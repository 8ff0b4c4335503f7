/*
 * Creates, sets, resets, closes and waits on kernel events. Both waits go through one helper,
 * which copies the handles into a native array and reduces the outcome to an index, a timeout or a
 * failure.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

HANDLE Native(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

class Win32EventsBody final : public Events {
  public:
    // A manual-reset event stays set until Reset; the other kind is cleared by the wait it
    // satisfies.
    Handle Create(bool manualReset, bool initiallySet) override {
        return reinterpret_cast<Handle>(::CreateEventW(nullptr, manualReset ? TRUE : FALSE,
                                                       initiallySet ? TRUE : FALSE, nullptr));
    }
    void Set(Handle event) override { ::SetEvent(Native(event)); }
    void Reset(Handle event) override { ::ResetEvent(Native(event)); }
    DWORD WaitAny(const Handle* events, DWORD count, DWORD timeoutMs) override {
        return Wait(events, count, FALSE, timeoutMs);
    }
    DWORD WaitAll(const Handle* events, DWORD count, DWORD timeoutMs) override {
        return Wait(events, count, TRUE, timeoutMs);
    }
    void Close(Handle event) override { ::CloseHandle(Native(event)); }

  private:
    static DWORD Wait(const Handle* events, DWORD count, BOOL all, DWORD timeoutMs) {
        // The system call takes 1 to 64 handles, and the limit also keeps the copy below inside
        // its array.
        if (!events || count == 0 || count > kMaximumWaitObjects) return kWaitFailed;
        HANDLE natives[MAXIMUM_WAIT_OBJECTS];
        for (DWORD i = 0; i < count; ++i) natives[i] = Native(events[i]);
        const DWORD result = ::WaitForMultipleObjects(count, natives, all, timeoutMs);
        // With 3 events, 0 to 2 pass as they are; for WaitAny that is the lowest signalled index.
        // 258 is the timeout.
        if (result < WAIT_OBJECT_0 + count || result == WAIT_TIMEOUT) return result;
        return kWaitFailed;  // abandoned (mutexes only) or failed
    }
};

}  // namespace

Events& Win32Events() {
    static auto* body = new Win32EventsBody;
    return *body;
}

}  // namespace vandrel::win
#endif
