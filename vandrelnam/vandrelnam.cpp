// The network-camera library's start, private flags, stop and call journal.
#include "vandrelnam.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The mutex guards all the other fields; every entry that touches them locks it first.
struct LibraryState {
    std::mutex mutex;
    PVANDRELNAM_EVENT_CALLBACK callback = nullptr;
    void* context = nullptr;
    uint32_t privateFlags = 0;
    std::string journal;
};

LibraryState& State() {
    // Built on the first call, which the language makes safe between threads.
    static LibraryState state;
    return state;
}

// The caller must already hold the state's mutex.
void Note(LibraryState& state, const std::string& line) {
    state.journal += line + "\n";
}

}  // namespace

extern "C" {

VANDRELNAM_API const char* DllPrefix(void) {
    return "Vandrelnam";
}

VANDRELNAM_API int32_t Vandrelnam_Init(PVANDRELNAM_EVENT_CALLBACK funEvent, void* ctxEvent) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.callback = funEvent;
    state.context = ctxEvent;
    Note(state, "Init");
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_PriFlag(uint32_t value, uint32_t mask) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Bits outside the mask keep their old value, and value bits outside it are ignored: flags 4,
    // value 3, mask 1 give 5.
    state.privateFlags = (state.privateFlags & ~mask) | (value & mask);
    Note(state, "PriFlag " + std::to_string(value) + " " + std::to_string(mask));
    return 0;
}

VANDRELNAM_API int32_t Vandrelnam_Fini(void) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // From here DllPostEvent returns 0 until another _Init; the private flags and the journal
    // survive the stop.
    state.callback = nullptr;
    state.context = nullptr;
    Note(state, "Fini");
    return 0;
}

VANDRELNAM_API uint32_t DllJournal(char* buffer, uint32_t size) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto length = static_cast<uint32_t>(state.journal.size());
    // A null buffer or size 0 only asks for the length, which excludes the terminator.
    if (buffer && size > 0) {
        const uint32_t copied = std::min(length, size - 1);
        std::memcpy(buffer, state.journal.data(), copied);
        buffer[copied] = '\0';
    }
    return length;
}

VANDRELNAM_API void DllClearJournal(void) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.journal.clear();
}

VANDRELNAM_API int32_t DllPostEvent(uint32_t event, uint32_t param) {
    LibraryState& state = State();
    // The lock is held across the delivery so that _Fini cannot return while
    // a callback is still running.
    std::lock_guard<std::mutex> lock(state.mutex);
    // Returning before the note keeps undelivered events out of the journal.
    if (!state.callback) return 0;
    Note(state, "Event " + std::to_string(event) + " " + std::to_string(param));
    std::thread deliverer(state.callback, event, param, state.context, nullptr);
    // The callback runs on the other thread while this one holds the mutex, so it must not call an
    // entry that locks the same state: both would wait forever. The join also has to come before
    // the thread object is destroyed, which would otherwise end the program.
    deliverer.join();
    return 1;
}

VANDRELNAM_API uint32_t DllPrivateFlags(void) {
    LibraryState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.privateFlags;
}

}  // extern "C"
