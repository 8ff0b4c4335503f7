// The test entries of the test build.
#include <algorithm>
#include <cstring>
#include <thread>

#include "core/library.h"
#include "sim/scripted_source.h"
#include "sim/vandrelnam_sim.h"

using vandrelnam::Library;
using vandrelnam::sim::Source;

namespace {

// Null becomes an empty string, since building a std::string from a null pointer is undefined.
std::string IdOf(const char* id) {
    return id ? std::string(id) : std::string();
}

// Raise runs on a thread of its own, and the join makes the call synchronous: `delivered` is
// captured by reference, so it must outlive the thread and is read only once the thread has ended.
int32_t RaiseOnLibraryThread(uint32_t event, uint32_t param) {
    bool delivered = false;
    std::thread deliverer([&] { delivered = Library::Instance().Raise(event, param); });
    deliverer.join();
    return delivered ? 1 : 0;
}

}  // namespace

extern "C" {

VANDRELNAM_API void VnSim_Pattern(uint32_t n, int32_t x, int32_t y, uint8_t bgr[3]) {
    // The sum is unsigned, so a large frame number wraps instead of overflowing: x 250 in frame 10
    // gives 260 & 255 = 4.
    bgr[0] = static_cast<uint8_t>((static_cast<uint32_t>(x) + n) & 255);
    bgr[1] = static_cast<uint8_t>(y & 255);
    bgr[2] = static_cast<uint8_t>((x ^ y) & 255);
}

VANDRELNAM_API void VnSim_Reset(void) {
    Source().Reset();
}

VANDRELNAM_API int32_t VnSim_RemoveDevice(const char* id) {
    return Source().Remove(IdOf(id)) ? 0 : -1;
}

VANDRELNAM_API void VnSim_FailOpen(const char* id, int32_t fail) {
    Source().FailOpen(IdOf(id), fail != 0);
}

VANDRELNAM_API int32_t VnSim_ChangePara(const char* id, int32_t para, int32_t value) {
    return Source().Change(IdOf(id), para, value) ? 0 : -1;
}

VANDRELNAM_API int32_t VnSim_RaiseEvent(uint32_t event, uint32_t param) {
    return RaiseOnLibraryThread(event, param);
}

VANDRELNAM_API int32_t VnSim_Para(const char* id, int32_t para) {
    return Source().Value(IdOf(id), para);
}

VANDRELNAM_API uint32_t DllJournal(char* buffer, uint32_t size) {
    // One local string supplies both the length and the bytes, so the two agree.
    const std::string journal = Source().Journal();
    const auto length = static_cast<uint32_t>(journal.size());
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a journal of 10 characters with size 4 copies 3 and
        // still returns 10, which tells the caller how much room to bring.
        const uint32_t copied = std::min(length, size - 1);
        std::memcpy(buffer, journal.data(), copied);
        buffer[copied] = '\0';
    }
    return length;
}

VANDRELNAM_API void DllClearJournal(void) {
    Source().ClearJournal();
}

VANDRELNAM_API int32_t DllPostEvent(uint32_t event, uint32_t param) {
    return RaiseOnLibraryThread(event, param);
}

VANDRELNAM_API uint32_t DllPrivateFlags(void) {
    return Library::Instance().privateFlags();
}

}  // extern "C"
