/*
 * Asks the user for a path with the system's common dialogs. AskOpen and AskSave share Ask, which
 * differs between them only in its flags and the function called.
 */
#if defined(_WIN32)
#include "twain/win32/panels/win32_panel_file_dialogs.h"

#include <commdlg.h>

namespace vandrel::twain {

std::optional<win::WideString> Win32PanelFileDialogs::AskOpen(const PanelFileQuestion& question) {
    return Ask(question, false);
}

std::optional<win::WideString> Win32PanelFileDialogs::AskSave(const PanelFileQuestion& question) {
    return Ask(question, true);
}

std::optional<win::WideString> Win32PanelFileDialogs::Ask(const PanelFileQuestion& question,
                                                          bool save) {
    // Pairs of NUL-terminated texts, ended by an empty one.
    std::wstring filter;
    // One filter "Text" with "*.txt" becomes Text\0*.txt\0, and the extra NUL after the loop
    // closes the list.
    for (const PanelFileFilter& entry : question.filters)
        filter += entry.description + L'\0' + entry.pattern + L'\0';
    filter += L'\0';
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    // owner_ is a reference, so the handle is read at each call and may be set after this object
    // is made.
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    // A null title makes the system use its own.
    dialog.lpstrTitle = question.title.empty() ? nullptr : question.title.c_str();
    dialog.lpstrDefExt = question.defaultExtension.c_str();
    dialog.Flags =
        OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    // Cancel and a dialog error, such as a path too long for the buffer, both end here.
    if (!chosen) return std::nullopt;
    return win::WideString(path);
}

}  // namespace vandrel::twain
#endif
