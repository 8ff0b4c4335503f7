#pragma once
// The pages' texts in the user's language: a page's dialog translated as it
// activates, a modal dialog of a page, single texts, and error boxes.
#include <windows.h>

#include <string>

namespace vandrel::pages {

// Builds the text table once (for `langId`, 0 the user's interface
// language) and, when a language other than English is loaded, translates
// every child window of `dialog`.
void TranslatePageDialog(HWND dialog, LANGID langId);
// The same for a page's modal dialog, whose own caption is translated first.
void TranslateModalDialog(HWND dialog, LANGID langId);
// A single text (list entry, run-time label): its translation, or itself.
const wchar_t* PageText(const wchar_t* english, LANGID langId);
// "%d * %d" of a resolution, as the resolution buttons show it.
std::wstring SizeLabel(int width, int height);

}  // namespace vandrel::pages
