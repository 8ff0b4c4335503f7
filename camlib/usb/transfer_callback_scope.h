#pragma once
// Marks the calling thread as running a transfer completion callback of one
// libusb context. A synchronous request made from inside such a callback would
// wait for events that only this very thread can handle, so it is refused.
#include <libusb.h>

namespace vandrel {

class TransferCallbackScope {
public:
    explicit TransferCallbackScope(libusb_context* context);
    ~TransferCallbackScope();
    TransferCallbackScope(const TransferCallbackScope&) = delete;
    TransferCallbackScope& operator=(const TransferCallbackScope&) = delete;

    // True on a thread inside a completion callback of `context`, also when
    // callbacks of other contexts run nested inside it.
    static bool Inside(const libusb_context* context);

private:
    libusb_context* context_;
    TransferCallbackScope* outer_;
};

}  // namespace vandrel
