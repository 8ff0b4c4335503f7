#if defined(_WIN32)
#include "twain/win32/win32_save_file_dialog.h"

#include <windows.h>

#include <commdlg.h>  // after windows.h, which it needs

namespace vandrel::twain {
namespace {

// "description\0pattern\0...\0\0", as the dialog takes its filters.
std::wstring FilterList(const std::vector<FileFilter>& filters) {
    std::wstring list;
    for (const FileFilter& f : filters) {
        list.append(f.description).push_back(L'\0');
        list.append(f.pattern).push_back(L'\0');
    }
    list.push_back(L'\0');
    return list;
}

// The path in the ANSI code page, as a file transfer's narrow FileName names
// it; empty when a character has no place there, since the narrow name would
// then name another file.
std::optional<std::string> AnsiPath(const wchar_t* path) {
    BOOL lossy = FALSE;
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return std::nullopt;
    std::string text(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, text.data(), bytes, nullptr,
                          nullptr);
    text.resize(static_cast<size_t>(bytes) - 1);
    return text;
}

}  // namespace

std::optional<std::string> Win32SaveFileDialog::AskFileName(const SaveFileQuestion& question) {
    const std::wstring filters = FilterList(question.filters);
    // The dialog takes the default extension without its dot.
    std::wstring extension = question.defaultExtension;
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrTitle = question.title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags =
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
    return AnsiPath(path);
}

}  // namespace vandrel::twain
#endif
