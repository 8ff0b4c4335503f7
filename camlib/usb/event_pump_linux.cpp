#include "usb/event_pump.h"

#include <sys/time.h>

namespace vandrel {
namespace {

// The pumps running on this thread, innermost first (callbacks may pump
// other contexts in turn).
struct PumpMark {
    const libusb_context* context;
    const PumpMark* outer;
};
thread_local const PumpMark* t_innermost = nullptr;

}  // namespace

int PumpUsbEvents(libusb_context* context, uint32_t timeoutMs, int* completed) {
    const PumpMark mark{context, t_innermost};
    t_innermost = &mark;
    timeval tv{static_cast<time_t>(timeoutMs / 1000),
               static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
    const int result = libusb_handle_events_timeout_completed(context, &tv, completed);
    t_innermost = mark.outer;
    return result;
}

bool InsideUsbEvents(const libusb_context* context) {
    if (!context) return false;
    for (const PumpMark* m = t_innermost; m; m = m->outer)
        if (m->context == context) return true;
    return false;
}

}  // namespace vandrel
