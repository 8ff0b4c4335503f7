/*
 * Chooses by message first; wParam matters only for a key-down, and keys other than Enter are
 * passed on.
 */
#include "dshow/pages_shared/enter_key_rule.h"

namespace vandrel::pages {

EnterKeyAction EnterKeyRule(unsigned message, std::uintptr_t wParam) {
    if (message == kKeyDownMessage && wParam == kReturnKey) return EnterKeyAction::sendToTarget;
    if (message == kGetDialogCodeMessage) return EnterKeyAction::wantAllKeys;
    return EnterKeyAction::passOn;
}

}  // namespace vandrel::pages
