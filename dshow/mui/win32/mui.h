#pragma once
// The localised texts of this module's windows and messages, keyed by the
// English wording: one table per module and process, built on first use.
#include <windows.h>

namespace vandrel::mui {

// Builds the table once, for `langId` (0: the user's interface language);
// later calls do nothing.
void MuiInit(LANGID langId);
// Whether a language other than English was loaded.
bool MuiActive();
// The translation of `text`, or `text` itself.
const wchar_t* MuiLookup(const wchar_t* text, LANGID langId);
// Replaces the window's text by its translation when the table knows it
// (also "text:" and "text..."). Does not look at MuiActive.
void MuiTranslateWindow(HWND window);
// For EnumChildWindows: translates the child and goes on.
BOOL CALLBACK MuiTranslateChild(HWND child, LPARAM);
// MuiInit, then, when the table is active, every child of `dialog`.
void MuiTranslateDialog(HWND dialog, LANGID langId);
// MessageBoxW with the translated, formatted text and the translated
// caption ("Error" when `caption` is null).
int MuiMessageBox(LANGID langId, HWND owner, const wchar_t* format, const wchar_t* caption,
                  UINT type, ...);

}  // namespace vandrel::mui
