#pragma once
// What the Enter-key hook of an edit field does with a message: Enter goes
// to the page as its own message instead of pressing the frame's default
// button, and the edit asks the dialog manager for every key.
#include <cstdint>

namespace vandrel::pages {

enum class EnterKeyAction {
    sendToTarget,  // send the hook's message to the page; the key goes no further
    wantAllKeys,   // the previous procedure's answer with "wants all keys" added
    passOn,        // the previous procedure's answer
};

// The window messages and codes the rule reads (the system's values).
inline constexpr unsigned kKeyDownMessage = 0x0100;
inline constexpr unsigned kGetDialogCodeMessage = 0x0087;
inline constexpr std::uintptr_t kReturnKey = 0x0D;
inline constexpr std::intptr_t kWantAllKeysCode = 0x0004;

EnterKeyAction EnterKeyRule(unsigned message, std::uintptr_t wParam);

}  // namespace vandrel::pages
