/*
 * Translates dialogs and single texts through the mui layer and formats resolution labels.
 */
#include "dshow/pages/win32/page_texts.h"

#include <cwchar>

#include "dshow/mui/win32/mui.h"

namespace vandrel::pages {

void TranslatePageDialog(HWND dialog, LANGID langId) {
    mui::MuiTranslateDialog(dialog, langId);
}

void TranslateModalDialog(HWND dialog, LANGID langId) {
    mui::MuiInit(langId);
    if (!mui::MuiActive()) return;
    mui::MuiTranslateWindow(dialog);
    ::EnumChildWindows(dialog, &mui::MuiTranslateChild, 0);
}

const wchar_t* PageText(const wchar_t* english, LANGID langId) {
    mui::MuiInit(langId);
    return mui::MuiLookup(english, langId);
}

std::wstring SizeLabel(int width, int height) {
    wchar_t text[32];
    // Two ints of up to 11 characters, the separator's 3 and the NUL make 26, within the 32; 640
    // and 480 give "640 * 480".
    std::swprintf(text, sizeof text / sizeof text[0], L"%d * %d", width, height);
    return text;
}

}  // namespace vandrel::pages
