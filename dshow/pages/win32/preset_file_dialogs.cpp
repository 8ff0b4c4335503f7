/*
 * Runs the system's open and save dialogs for preset files and supplies the file operations an
 * export writes through.
 */
#include "dshow/pages/win32/preset_file_dialogs.h"

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "dshow/pages/win32/page_texts.h"

namespace vandrel::pages {
namespace {

constexpr DWORD kPathChars = 260;

class Win32ExportFilesBody final : public ExportFiles {
  public:
    std::FILE* OpenBinaryWrite(const wchar_t* path) override { return ::_wfopen(path, L"wb"); }
    void Remove(const wchar_t* path) override { ::_wremove(path); }
};

// "Preset Files (*.pgt)", "*.pgt", "All Files (*.*)", "*.*", each ended by a
// NUL, the list by a second one.
std::wstring FilterList() {
    const wchar_t parts[] = L"Preset Files (*.pgt)\0*.pgt\0All Files (*.*)\0*.*\0";
    // The array size includes the literal's implicit NUL, which after the explicit one closes the
    // list. Built from the pointer alone, the string would end after the first caption.
    return std::wstring(parts, sizeof parts / sizeof parts[0]);
}

}  // namespace

std::optional<std::wstring> ChoosePresetFile(HWND owner, LANGID langId, bool forExport) {
    wchar_t path[kPathChars] = {};
    // The dialog structure only points at this string, so it has to live until the dialog returns.
    const std::wstring filter = FilterList();
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = kPathChars;
    // Without the period, or the system would add a second one.
    dialog.lpstrDefExt = L"pgt";
    dialog.lpstrTitle = PageText(forExport ? L"Export" : L"Import", langId);
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING |
                   (forExport ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = forExport ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    // FALSE means a cancel or a dialog error, such as a path too long for the buffer; both give
    // none.
    if (!chosen) return std::nullopt;
    return std::wstring(path);
}

ExportFiles& Win32ExportFiles() {
    // Never deleted, so the reference stays valid through static destruction.
    static auto* body = new Win32ExportFilesBody;
    return *body;
}

}  // namespace vandrel::pages
