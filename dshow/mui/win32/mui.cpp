/*
 * Thin functions over one shared MuiModuleTexts object, which does the initialising, lookup and
 * message formatting. Window translation reads the window's current text, asks the table for a
 * replacement and writes back only when there is one.
 */
#include "dshow/mui/win32/mui.h"

#include <cstdarg>
#include <string>

#include "dshow/mui/mui_module_texts.h"
#include "dshow/mui/win32/module_resources.h"

namespace vandrel::mui {
namespace {

constexpr int kWindowTextCapacity = 4096;  // 4,095 characters and the end

MuiModuleTexts& Texts() {
    // `texts` is built from `resources`, so this order constructs the reader first and destroys it
    // last.
    static ModuleResources resources;
    static MuiModuleTexts texts(resources);
    return texts;
}

}  // namespace

void MuiInit(LANGID langId) {
    Texts().Init(langId);
}

bool MuiActive() {
    return Texts().active();
}

const wchar_t* MuiLookup(const wchar_t* text, LANGID langId) {
    return Texts().Lookup(text, langId);
}

void MuiTranslateWindow(HWND window) {
    wchar_t text[kWindowTextCapacity] = {};
    if (GetWindowTextW(window, text, kWindowTextCapacity) <= 0) return;
    if (auto translated = Texts().table().WindowText(text)) {
        SetWindowTextW(window, translated->c_str());
    }
}

BOOL CALLBACK MuiTranslateChild(HWND child, LPARAM) {
    MuiTranslateWindow(child);
    return TRUE;
}

void MuiTranslateDialog(HWND dialog, LANGID langId) {
    MuiInit(langId);
    // The enumeration also reaches children of children, but not the dialog's own title.
    if (MuiActive()) EnumChildWindows(dialog, MuiTranslateChild, 0);
}

int MuiMessageBox(LANGID langId, HWND owner, const wchar_t* format, const wchar_t* caption,
                  UINT type, ...) {
    va_list arguments;
    va_start(arguments, type);
    const MuiMessageTexts texts = Texts().MessageTexts(langId, format, caption, arguments);
    va_end(arguments);
    return MessageBoxW(owner, texts.text.c_str(), texts.caption, type);
}

}  // namespace vandrel::mui
