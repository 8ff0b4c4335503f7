/*
 * Runs function objects on Win32 threads. Start moves the body to the heap and RunBody takes
 * ownership of it on the new thread, so it outlives the call to Start. A started handle must go
 * once to Join, which waits and closes it, or to Release, which closes it and lets the thread run
 * on.
 */
#if defined(_WIN32)
#include <windows.h>

#include <memory>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

::DWORD WINAPI RunBody(void* parameter) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
    try {
        (*body)();
    } catch (...) {
        // Nothing may leave a thread's entry point.
    }
    return 0;
}

class Win32ThreadsBody final : public Threads {
  public:
    Handle Start(std::function<void()> body) override {
        auto* parameter = new std::function<void()>(std::move(body));
        const HANDLE thread = ::CreateThread(nullptr, 0, RunBody, parameter, 0, nullptr);
        // No thread means RunBody will never take ownership, so the body is freed here and the
        // result is null.
        if (!thread) delete parameter;
        return reinterpret_cast<Handle>(thread);
    }
    void Join(Handle thread) override {
        ::WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
        ::CloseHandle(reinterpret_cast<HANDLE>(thread));
    }
    void Release(Handle thread) override { ::CloseHandle(reinterpret_cast<HANDLE>(thread)); }
    DWORD CurrentThreadId() override { return ::GetCurrentThreadId(); }
    void SetCurrentPriorityIdle() override {
        ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
    }
};

}  // namespace

Threads& Win32Threads() {
    static auto* body = new Win32ThreadsBody;
    return *body;
}

}  // namespace vandrel::win
#endif
