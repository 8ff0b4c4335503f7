// The event thread: the camera's hardware event records from pipe 2 become
// event codes; focus-motor models report focus changes instead.

#include "api/camera/base_impl.h"
#include "base/clock.h"
#include "base/log.h"

namespace vandrel {
namespace {

constexpr uint8_t kEventPipe = 2;
constexpr uint32_t kRecordBytes = 256;
constexpr uint32_t kRetryMs = 2;
constexpr uint8_t kTypeNone = 0xFF;
constexpr uint8_t kTypeLens = 3;
constexpr HRESULT kLensRecordLength = 5;

constexpr uint32_t kEventExposureStart = 0x4000;
constexpr uint32_t kEventExposureStop = 0x4001;
constexpr uint32_t kEventTriggerAllow = 0x4002;
constexpr uint32_t kEventHardwareEE = 0x4003;
constexpr uint32_t kEventTriggerIn = 0x4004;
constexpr uint32_t kEventFocusPosition = 0x84;

// Reads bytewise because the value starts at record + 1, which need not be aligned. E8 03 00 00
// gives 1000.
uint32_t LeU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// The length is a byte count, or an error code when negative. False ends the event thread.
bool BaseImpl::HandleEventRecord(const uint8_t* record, HRESULT length) {
    if (length < 0) {
        VLOG_ERROR("%s: hr = 0x%08x", "thread_event", static_cast<unsigned>(length));
        // An invalid argument would fail again on every read, so it ends the thread; other errors
        // are retried after a short sleep.
        if (length == E_INVALIDARG) return false;
        SleepMs(kRetryMs);
        return true;
    }
    // An empty read carries no type byte: nothing to report.
    if (length == 0) return true;
    const uint8_t type = record[0];
    if (type == kTypeNone) return true;
    // Type 3 has two meanings: a status record when a lens is present, trigger allow in the switch
    // below when not. A lens record of the wrong length is dropped, not passed on to the switch.
    if (type == kTypeLens && lens_) {
        // A lens status record has five bytes; hand on only a whole one.
        if (length == kLensRecordLength)
            lens_->PutLensRecord(record, static_cast<size_t>(kLensRecordLength));
        return true;
    }
    // On these models any remaining record is just a prompt to query the position, and the event
    // is sent only if it changed.
    if (HasModelFlag(MF_FOCUSMOTOR)) {
        const uint16_t position = device_->QueryFocusPos();
        VLOG_DEBUG("%s: CheckFocusPos, %hu", "thread_event", position);
        if (position != lastFocusPosition_) {
            lastFocusPosition_ = position;
            EvtCallback(kEventFocusPosition);
        }
        return true;
    }
    // Needs the type byte plus four more; a shorter record logs 0. The value goes no further than
    // the log.
    const uint32_t value = length >= 5 ? LeU32(record + 1) : 0;
    switch (type) {
        case 1:
            VLOG_DEBUG("%s: expo start, %u", "thread_event", value);
            EvtCallback(kEventExposureStart);
            break;
        case 2:
            VLOG_DEBUG("%s: expo stop, %u", "thread_event", value);
            EvtCallback(kEventExposureStop);
            break;
        case 3:
            VLOG_DEBUG("%s: trigger allow", "thread_event");
            EvtCallback(kEventTriggerAllow);
            break;
        case 4:
            VLOG_DEBUG("%s: trigger in", "thread_event");
            EvtCallback(kEventTriggerIn);
            break;
        case 0xEE:
            EvtCallback(kEventHardwareEE);
            break;
        default:
            VLOG_DEBUG("%s: 0x%hhx", "thread_event", type);
            break;
    }
    return true;
}

void BaseImpl::thread_event() {
    VLOG_DEBUG("%s: <--", "thread_event");
    uint8_t record[kRecordBytes];
    while (eventThreadRun_.load()) {
        const HRESULT length =
            device_->ReadPipe(kEventPipe, record, kRecordBytes, &eventThreadRun_);
        // The flag may have been cleared during the read, so it is tested again before the result
        // is treated as a record or an error.
        if (!eventThreadRun_.load()) break;
        if (!HandleEventRecord(record, length)) break;
    }
    VLOG_DEBUG("%s: -->", "thread_event");
}

}  // namespace vandrel
