// Options of the library itself: time-outs, thread priority, buffer counts,
// threads, the histogram and settings switches, and the queue counts.
#include <sched.h>

#include <algorithm>

#include "api/options/option_rows.h"
#include "base/log.h"

namespace vandrel {
namespace {

// Switch values are folded to true or false, so 5 and 1 count as the same setting when a row
// compares them with the stored one.
bool Bool(int32_t value) {
    return value != 0;
}

// The idle-only rule: a change while streaming is refused.
bool RefusedWhileStreaming(const OptionCall& call) {
    return call.Streaming();
}

}  // namespace

HRESULT PutNoFrameTimeout(OptionCall& call, int32_t value) {
    // 0, 1 and everything from 500 up pass; 2 to 499 and all negatives are refused. With the
    // negatives gone, the casts to unsigned below keep the value as it is.
    if (value < 0 || (value >= 2 && value < 500)) return E_INVALIDARG;
    // S_FALSE is a success code: the caller learns that the value was already set and that nothing
    // was stored.
    if (call.camera.NoFrameTimeout() == static_cast<uint32_t>(value)) return S_FALSE;
    call.camera.PutNoFrameTimeout(static_cast<uint32_t>(value));
    return S_OK;
}

HRESULT GetNoFrameTimeout(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.camera.NoFrameTimeout());
    return S_OK;
}

// One number carries both parts, the policy in the high 16 bits and the priority in the low 16.
// For example 65546 is 0x1000A, which splits into policy 1 and priority 10.
HRESULT PutThreadPriority(OptionCall& call, int32_t value) {
    if (value < 0) return E_INVALIDARG;
    const int policy = value >> 16;
    const int priority = value & 0xFFFF;
    if (policy > 2) return E_INVALIDARG;
    // The limits are those the system gives for the chosen policy, and a negative answer means it
    // does not know the policy. On Linux policy 1 runs from 1 to 99, so 65546 passes, while 65536,
    // priority 0, is refused.
    const int lowest = sched_get_priority_min(policy);
    const int highest = sched_get_priority_max(policy);
    if (lowest < 0 || highest < 0 || priority < lowest || priority > highest) return E_INVALIDARG;
    if (call.ThreadPriority() == value) return S_FALSE;
    call.ThreadPriority() = value;
    // Running threads change at once, the grab thread first; later ones
    // take the value when they start.
    call.Threads().SetScheduling(StreamThread::kGrab, policy, priority);
    call.Threads().SetScheduling(StreamThread::kPipeline, policy, priority);
    return S_OK;
}

HRESULT GetThreadPriority(OptionCall& call, int32_t* value) {
    *value = call.ThreadPriority();
    return S_OK;
}

HRESULT PutRaw(OptionCall& call, int32_t value) {
    Implcfg* cfg = call.Settings();
    if (!cfg) return E_UNEXPECTED;
    // Tested before the comparison, so even writing the value already set is refused while
    // streaming.
    if (RefusedWhileStreaming(call)) {
        VLOG_DEBUG("%s: RAW, failed by started", "putOption");
        return E_UNEXPECTED;
    }
    if (cfg->rawMode == Bool(value)) return S_FALSE;
    cfg->rawMode = Bool(value);
    return S_OK;
}

HRESULT GetRaw(OptionCall& call, int32_t* value) {
    *value = call.camera.RawOption() ? 1 : 0;
    return S_OK;
}

// Always stored, always 0.
HRESULT PutHistogram(OptionCall& call, int32_t value) {
    // There is no comparison with the stored byte, so a repeat answers S_OK and not S_FALSE.
    call.Histogram() = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetHistogram(OptionCall& call, int32_t* value) {
    *value = call.Histogram();
    return S_OK;
}

HRESULT PutFrameRate(OptionCall& call, int32_t value) {
    return call.camera.PutFrameRateLimit(value);
}

HRESULT GetFrameRate(OptionCall& call, int32_t* value) {
    *value = call.camera.FrameRateLimit();
    return S_OK;
}

// 500 ms or more; 0 is refused too, so a limit once set stays on.
HRESULT PutNoPacketTimeout(OptionCall& call, int32_t value) {
    // This limit also keeps negatives out, so the casts to unsigned below lose nothing.
    if (value < 500) return E_INVALIDARG;
    // The time-out is held by the device object, so without a device there is nowhere to store it.
    Cam* device = call.Device();
    if (!device) return E_UNEXPECTED;
    if (device->NoPacketTimeout() == static_cast<uint32_t>(value)) return S_FALSE;
    device->SetNoPacketTimeout(static_cast<uint32_t>(value));
    return S_OK;
}

HRESULT GetNoPacketTimeout(OptionCall& call, int32_t* value) {
    // Without a device the read still succeeds and gives 0, where the put answers E_UNEXPECTED.
    Cam* device = call.Device();
    *value = device ? static_cast<int32_t>(device->NoPacketTimeout()) : 0;
    return S_OK;
}

HRESULT PutCallbackThread(OptionCall& call, int32_t value) {
    if (RefusedWhileStreaming(call)) return E_UNEXPECTED;
    if ((call.CallbackThread() != 0) == Bool(value)) return S_FALSE;
    call.CallbackThread() = Bool(value) ? 1 : 0;
    return S_OK;
}

HRESULT GetCallbackThread(OptionCall& call, int32_t* value) {
    *value = call.CallbackThread() ? 1 : 0;
    return S_OK;
}

HRESULT PutFrontendDequeLength(OptionCall& call, int32_t value) {
    return call.camera.PutFrontendDequeLength(value);
}

HRESULT GetFrontendDequeLength(OptionCall& call, int32_t* value) {
    *value = call.camera.FrontendDequeLength();
    return S_OK;
}

HRESULT PutBackendDequeLength(OptionCall& call, int32_t value) {
    return call.camera.PutBackendDequeLength(value);
}

HRESULT GetBackendDequeLength(OptionCall& call, int32_t* value) {
    *value = call.camera.BackendDequeLength();
    return S_OK;
}

HRESULT PutFlush(OptionCall& call, int32_t value) {
    // No range test is made here, and a negative value reaches flush as a large unsigned one: -1
    // becomes 0xFFFFFFFF.
    return call.camera.flush(static_cast<uint32_t>(value));
}

// Frames grabbed since the start that the pipeline thread has not taken.
HRESULT GetFrameBacklog(OptionCall& call, int32_t* value) {
    // Starts at 0 because the result of the next call is not looked at; if that call writes
    // nothing, the backlog comes out as 0.
    uint32_t grabbed = 0;
    call.camera.get_FrameRate(nullptr, nullptr, &grabbed);
    // Read after the grabbed count, so the pipeline thread may have moved on in between. 120
    // grabbed and 117 taken give 3; 120 and 121 give 0 instead of an unsigned wrap.
    const uint32_t taken = call.Counters().processed.load();
    *value = grabbed > taken ? static_cast<int32_t>(grabbed - taken) : 0;
    return S_OK;
}

HRESULT PutDumpCfg(OptionCall& call, int32_t value) {
    return call.camera.PutDumpCfg(value);
}

HRESULT GateDumpCfg(OptionCall& call) {
    Implcfg* cfg = call.Settings();
    return cfg && cfg->hasTree() ? S_OK : E_NOTIMPL;
}

HRESULT GetDumpCfg(OptionCall& call, int32_t* value) {
    *value = call.DumpCfg() ? 1 : 0;
    return S_OK;
}

HRESULT GetFrontendQueued(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.camera.FilledCount());
    return S_OK;
}

HRESULT GetBackendQueued(OptionCall& call, int32_t* value) {
    *value = static_cast<int32_t>(call.Queues().QueuedCount(FrameQueues::Queue::kPull));
    return S_OK;
}

// Restoring the factory settings loads preset -1.
HRESULT PutFactory(OptionCall& call, int32_t value) {
    if (value != 0) return E_INVALIDARG;
    // The preset is loaded only when this check gives no negative code, and it has to come first
    // because loading changes the settings.
    const HRESULT wrong = call.camera.CheckWrongThread();
    if (wrong < 0) return wrong;
    return call.camera.LoadPreset(-1);
}

}  // namespace vandrel
