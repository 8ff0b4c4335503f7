/*
 * Keeps a per-thread stack of scopes linked through outer_, which Inside walks from the innermost
 * outwards; scopes must therefore end in reverse order, on the thread that made them.
 */
#include "usb/transfer_callback_scope.h"

namespace vandrel {
namespace {

thread_local TransferCallbackScope* t_innermost = nullptr;

}  // namespace

TransferCallbackScope::TransferCallbackScope(libusb_context* context)
    : context_(context), outer_(t_innermost) {
    t_innermost = this;
}

TransferCallbackScope::~TransferCallbackScope() { t_innermost = outer_; }

bool TransferCallbackScope::Inside(const libusb_context* context) {
    if (!context) return false;
    for (const TransferCallbackScope* s = t_innermost; s; s = s->outer_)
        if (s->context_ == context) return true;
    return false;
}

}  // namespace vandrel
