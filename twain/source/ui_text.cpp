/*
 * Makes an owned wide string from a text, empty for null.
 */
#include "twain/source/ui_text.h"

namespace vandrel::twain {

win::WideString UiText(const win::WCHAR* english) {
    return english ? win::WideString(english) : win::WideString();
}

}  // namespace vandrel::twain
