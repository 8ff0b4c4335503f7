// What a hooked edit field does with the messages it gets.
#include <gtest/gtest.h>

#include "dshow/pages_shared/enter_key_rule.h"

namespace vandrel::pages {
namespace {

// Only the key-down of Enter is sent to the target. Its character and key-up messages pass on, so
// one press and release is not sent twice. For the dialog-code query the answer is the same
// whatever wParam holds, as the rows with 0 and with Enter show.
TEST(EnterKeyRule, EnterGoesToThePageAndTheEditWantsAllKeys) {
    const unsigned kChar = 0x0102;
    const unsigned kKeyUp = 0x0101;
    const struct {
        unsigned message;
        std::uintptr_t wParam;
        EnterKeyAction action;
    } cases[] = {
        {kKeyDownMessage, kReturnKey, EnterKeyAction::sendToTarget},
        {kKeyDownMessage, 0x1B, EnterKeyAction::passOn},  // Escape
        {kKeyDownMessage, 'A', EnterKeyAction::passOn},
        {kKeyUp, kReturnKey, EnterKeyAction::passOn},
        {kChar, kReturnKey, EnterKeyAction::passOn},
        {kGetDialogCodeMessage, 0, EnterKeyAction::wantAllKeys},
        {kGetDialogCodeMessage, kReturnKey, EnterKeyAction::wantAllKeys},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnterKeyRule(c.message, c.wParam), c.action) << c.message << " " << c.wParam;
    }
}

}  // namespace
}  // namespace vandrel::pages
