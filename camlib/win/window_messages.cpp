/*
 * Posts window messages through a function pointer looked up at run time. Post goes through Bind
 * on each call, and call_once makes threads racing on the first use wait for one lookup.
 */
#include "win/window_messages.h"

namespace vandrel::win {
namespace {

using PostMessageFn = BOOL(VANDREL_WINAPI*)(void* window, UINT message, uintptr_t wParam,
                                            intptr_t lParam);

}  // namespace

bool PostMessageBinding::Bind() {
    std::call_once(once_, [this] { table_.Bind(loader_, VWTEXT("User32.dll"), {"PostMessageW"}); });
    return table_.Bound();
}

bool PostMessageBinding::Post(void* window, UINT message, uintptr_t wParam, intptr_t lParam) {
    if (!Bind()) return false;
    return table_.Get<PostMessageFn>(0)(window, message, wParam, lParam) != 0;
}

}  // namespace vandrel::win
