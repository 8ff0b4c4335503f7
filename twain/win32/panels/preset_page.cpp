/*
 * Lets the user save, load, overwrite and manage the camera's presets. The panel works on the
 * camera directly and refills its list from there after each change it makes. The management
 * dialog instead edits a copy of the preset table: renaming, moving, removing and importing touch
 * only that copy until OK stores it as a whole, and Cancel drops it. Both use the name dialog,
 * which closes with OK only for a name that is not blank. Results below zero count as failures and
 * are shown in a message box.
 */
#if defined(_WIN32)
#include "twain/win32/panels/preset_page.h"

#include <commctrl.h>

#include "twain/camera_panel/camera_panel_device.h"
#include "twain/panels/panel_files.h"
#include "twain/panels/panel_messages.h"
#include "twain/win32/panels/win32_panel_file_dialogs.h"
#include "win/win32/win32_services.h"

namespace vandrel::twain {
namespace {

// Controls of the panel itself.
constexpr int kPresetList = 1452, kLoad = 1114, kSave = 1112, kOverwrite = 1117, kManagement = 1122;
// The edit field of the name dialog.
constexpr int kNameEdit = 1041;
// Controls of the management dialog.
constexpr int kListView = 1005, kRename = 1123, kRemove = 1124, kDown = 1121, kUp = 1120,
              kExport = 1119, kImport = 1118;

// Files for the preset-file reader, opened by wide path.
class StdioFiles final : public win::Files {
  public:
    bool Exists(const win::WCHAR* path) override {
        // Any failure to read the attributes counts as absent, and a directory counts as existing.
        return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    }
    // Without append an existing file is emptied on opening.
    std::FILE* OpenText(const win::WCHAR* path, bool append) override {
        return ::_wfopen(path, append ? L"at" : L"wt");
    }
    std::FILE* OpenBinaryRead(const win::WCHAR* path) override { return ::_wfopen(path, L"rb"); }
};

// The title is passed as the English text and translated here.
PanelFileQuestion PresetFileQuestion(const wchar_t* title) {
    return {mui::MuiLookup(title, 0),
            {{L"Preset Files (*.pgt)", L"*.pgt"}, {L"All Files (*.*)", L"*.*"}},
            L"pgt"};
}

}  // namespace

void ShowPresetError(HWND owner, int result) {
    ::MessageBoxW(owner, mui::MuiLookup(pages::PresetMessage(result), 0),
                  mui::MuiLookup(L"Error", 0), MB_OK | MB_ICONWARNING);
}

// Name dialog.

LRESULT CPresetNameDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    mui::MuiTranslateDialog(m_hWnd, 0);
    mui::MuiTranslateWindow(m_hWnd);
    ::SendDlgItemMessageW(m_hWnd, kNameEdit, EM_LIMITTEXT, pages::kPresetNameChars - 1, 0);
    ::SetDlgItemTextW(m_hWnd, kNameEdit, name_.c_str());
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !TrimName(Typed()).empty());
    return TRUE;
}

std::wstring CPresetNameDlg::Typed() const {
    // Holds kPresetNameChars - 1 characters and the terminator, which matches the typing limit set
    // in OnInitDialog.
    wchar_t text[pages::kPresetNameChars] = {};
    ::GetDlgItemTextW(m_hWnd, kNameEdit, text, static_cast<int>(pages::kPresetNameChars));
    return text;
}

LRESULT CPresetNameDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kNameEdit && code == EN_CHANGE) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !TrimName(Typed()).empty());
    } else if (id == IDOK) {
        const std::wstring trimmed = TrimName(Typed());
        // Tested again although the button is disabled for a blank name, so that IDOK can't close
        // the dialog without a name however it arrives.
        if (trimmed.empty()) return 0;
        // The caller reads the trimmed name after DoModal; on Cancel the initial name stays in
        // place.
        name_ = trimmed;
        EndDialog(IDOK);
    } else if (id == IDCANCEL) {
        EndDialog(IDCANCEL);
    }
    return 0;
}

// Management dialog.

CPresetManagementDlg::CPresetManagementDlg(IPreset& presets, PanelFileDialogs& files)
    : presets_(presets), files_(files), copy_(ReadPresetTable(presets)) {}

LRESULT CPresetManagementDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    mui::MuiTranslateDialog(m_hWnd, 0);
    mui::MuiTranslateWindow(m_hWnd);
    const HWND list = ::GetDlgItem(m_hWnd, kListView);
    // The screen's DC is needed only for the dpi, by which the column widths are scaled.
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    RECT client{};
    ::GetClientRect(list, &client);
    const std::wstring index = mui::MuiLookup(L"Index", 0), name = mui::MuiLookup(L"Name", 0);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // 50 pixels at 96 dpi, 75 at 144 dpi.
    column.cx = 50 * dpi / 96;
    // The cast is needed because LVCOLUMNW has one text pointer for reading and writing; inserting
    // a column only reads it.
    column.pszText = const_cast<wchar_t*>(index.c_str());
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // The first column takes 50 of these 60 units, which leaves 10 of them free at the right: 10
    // pixels at 96 dpi, 15 at 144 dpi.
    column.cx = client.right - 60 * dpi / 96;
    column.pszText = const_cast<wchar_t*>(name.c_str());
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    FillPresetListView(-1);
    return TRUE;
}

// Rebuilds the rows from the copy, so that row i is always record i and carries the number i + 1.
// The old selection is lost with the rows; a negative select leaves none.
void CPresetManagementDlg::FillPresetListView(int select) {
    const HWND list = ::GetDlgItem(m_hWnd, kListView);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const PresetRecords& records = copy_.Records();
    for (size_t i = 0; i < records.size(); ++i) {
        // Not const, because LVITEMW takes a pointer to writable text.
        std::wstring number = std::to_wstring(i + 1), name = pages::PresetRecordName(records[i]);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = number.data();
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The same structure now describes the name column; LVM_SETITEMTEXTW takes the row from
        // its wParam.
        item.iSubItem = 1;
        item.pszText = name.data();
        ::SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    }
    if (select >= 0) {
        LVITEMW state{};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(select),
                       reinterpret_cast<LPARAM>(&state));
    }
    // Called directly, since a list that ends up empty or without a selection need not send a
    // change notice that would do it.
    UpdateManagementButtons();
}

std::vector<int> CPresetManagementDlg::Selected() const {
    const HWND list = ::GetDlgItem(m_hWnd, kListView);
    std::vector<int> rows;
    for (int row = -1;;) {
        // The search starts after the given row, and -1 starts it at the top. With rows 1 and 3
        // selected, row runs -1, 1, 3, -1 and the result is {1, 3}, in ascending order.
        row = static_cast<int>(
            ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
        if (row < 0) return rows;
        rows.push_back(row);
    }
}

std::optional<int> CPresetManagementDlg::SingleSelection() const {
    const std::vector<int> rows = Selected();
    // The row is also checked against the copy, because callers use it as an index into the
    // records.
    if (rows.size() != 1 || static_cast<size_t>(rows[0]) >= copy_.Records().size())
        return std::nullopt;
    return rows[0];
}

void CPresetManagementDlg::UpdateManagementButtons() {
    const ManagementButtons buttons = ManagementButtonStates(copy_.Records().size(), Selected());
    const std::pair<int, bool> states[] = {{kRename, buttons.rename},
                                           {kRemove, buttons.remove},
                                           {kUp, buttons.up},
                                           {kDown, buttons.down},
                                           {kExport, buttons.exportFile}};
    // Import, OK and Cancel are not in the table and keep their state.
    for (const auto& [id, enabled] : states) ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled);
}

LRESULT CPresetManagementDlg::OnNotify(UINT, WPARAM, LPARAM header, BOOL&) {
    const auto* notice = reinterpret_cast<const NMHDR*>(header);
    if (notice->idFrom == kListView && notice->code == LVN_ITEMCHANGED) UpdateManagementButtons();
    return 0;
}

LRESULT CPresetManagementDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    const int id = LOWORD(wParam);
    // Empty unless exactly one row is selected; rename, remove, up and down then do nothing.
    // Export and import work on the whole list and need no row.
    const std::optional<int> row = SingleSelection();
    switch (id) {
        case kRename:
            if (row) Rename(*row);
            break;
        case kRemove:
            if (row && copy_.Remove(*row)) FillPresetListView(-1);
            break;
        case kUp:
            // The selection follows the moved preset: row 2 moved up is selected again as row 1,
            // so repeated clicks carry it further.
            if (row && copy_.MoveUp(*row)) FillPresetListView(*row - 1);
            break;
        case kDown:
            if (row && copy_.MoveDown(*row)) FillPresetListView(*row + 1);
            break;
        case kExport:
            ExportFile();
            break;
        case kImport:
            ImportFile();
            break;
        case IDOK:
            StoreAndClose();
            break;
        case IDCANCEL:
            EndDialog(IDCANCEL);
            break;
        default:
            break;
    }
    return 0;
}

void CPresetManagementDlg::Rename(int row) {
    CPresetNameDlg dialog(pages::PresetRecordName(copy_.Records()[static_cast<size_t>(row)]));
    if (dialog.DoModal(m_hWnd) != IDOK) return;
    copy_.Rename(row, dialog.Name());
    // Read back from the record, so the row shows the name as it was stored. Only this cell is
    // rewritten, which keeps the selection.
    std::wstring shown = pages::PresetRecordName(copy_.Records()[static_cast<size_t>(row)]);
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = shown.data();
    ::SendDlgItemMessageW(m_hWnd, kListView, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&item));
}

// A failed write or close reports the error and leaves no partial file.
void CPresetManagementDlg::ExportFile() {
    const auto path = files_.AskSave(PresetFileQuestion(L"Export"));
    if (!path) return;
    // Packs the copy with the edits made so far, even those not yet stored in the camera.
    const auto image = pages::PackPresets(copy_.Records(), CameraPresetIdentity(presets_));
    if (!image) return ShowPresetError(pages::kPresetGeneric);
    switch (StdioFileWriter().Write(path->c_str(), *image)) {
        case FileWriteResult::kWritten:
            FillPresetListView(-1);
            return;
        case FileWriteResult::kCannotOpen:
            return ShowPresetError(pages::kPresetOpenFailed);
        case FileWriteResult::kFailed:
            return ShowPresetError(pages::kPresetGeneric);
    }
}

void CPresetManagementDlg::ImportFile() {
    const auto path = files_.AskOpen(PresetFileQuestion(L"Import"));
    if (!path) return;
    StdioFiles reader;
    // The file is read into a separate list, so a failed import leaves the copy as it was.
    std::vector<win::PresetFileRecord> read;
    const pages::StoredPresetLayouts older;
    const int result =
        win::ReadPresetFile(reader, path->c_str(), CameraPresetIdentity(presets_), read, older);
    if (result < 0) return ShowPresetError(result);
    // The imported presets take the place of the whole list; they are not added to it.
    copy_.Replace(pages::FromFileRecords(read));
    FillPresetListView(-1);
}

// A list the camera refuses keeps the dialog open with the error shown.
void CPresetManagementDlg::StoreAndClose() {
    const PresetRecords& records = copy_.Records();
    // The table is passed as one block from the first record's bytes, so the records must lie back
    // to back without padding. An empty list goes as null and 0, since front() must not be called
    // on an empty vector.
    const HRESULT stored = presets_.put_PresetTable(
        records.empty() ? nullptr : records.front().bytes, static_cast<uint32_t>(records.size()));
    if (stored < 0) return ShowPresetError(stored);
    EndDialog(IDOK);
}

void CPresetManagementDlg::ShowPresetError(int result) {
    // Qualified because the member of the same name hides the free function.
    twain::ShowPresetError(m_hWnd, result);
}

// The panel.

IPreset* CPresetPage::Presets() const {
    // Both the device and its camera may be absent; the result is then null.
    ICam* cam = device() ? device()->Camera() : nullptr;
    return cam ? PresetsOf(*cam) : nullptr;
}

void CPresetPage::Refresh(int code) {
    CBasePage::Refresh(code);
    // The base class has handled the code by now. The list starts on the factory settings, entry
    // 0.
    if (code == kCodeCameraOpened && CameraOpen()) FillPresetList(0);
}

int CPresetPage::Selection() const {
    return static_cast<int>(::SendDlgItemMessageW(m_hWnd, kPresetList, CB_GETCURSEL, 0, 0));
}

// Entry 0, the factory settings, can't be overwritten, and -1 means that nothing is selected.
void CPresetPage::UpdateOverwrite() {
    ::EnableWindow(::GetDlgItem(m_hWnd, kOverwrite), Selection() > 0);
}

// Entry 0 is the factory settings; entry k is saved set k - 1.
void CPresetPage::FillPresetList(int select) {
    IPreset* presets = Presets();
    // Without presets the records are empty and the list holds the factory settings alone.
    records_ = presets ? ReadPresetTable(*presets) : PresetRecords();
    const HWND list = ::GetDlgItem(m_hWnd, kPresetList);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(mui::MuiLookup(L"Factory Settings", 0)));
    for (const PresetRecord& record : records_) {
        const std::wstring name = pages::PresetRecordName(record);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    if (select >= 0) ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the button has to be updated here.
    UpdateOverwrite();
}

LRESULT CPresetPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    IPreset* presets = CameraOpen() ? Presets() : nullptr;
    // Handled before the camera is tested, so the Overwrite button follows the selection even
    // without one.
    if (id == kPresetList && code == CBN_SELCHANGE) return UpdateOverwrite(), 0;
    if (!presets || code != BN_CLICKED) return handled = FALSE, 0;
    switch (id) {
        case kSave:
            Save(*presets);
            break;
        case kLoad:
            Load(*presets);
            break;
        case kOverwrite:
            Overwrite(*presets);
            break;
        case kManagement:
            Manage(*presets);
            break;
        default:
            handled = FALSE;
            break;
    }
    return 0;
}

void CPresetPage::Save(IPreset& presets) {
    CPresetNameDlg dialog{std::wstring()};
    if (dialog.DoModal(m_hWnd) != IDOK) return;
    const HRESULT saved = presets.SavePreset(pages::PresetNameUtf8(dialog.Name()).c_str());
    if (saved < 0) return ShowPresetError(m_hWnd, saved);
    // Keeps the selected position and does not jump to the new preset; with nothing selected, -1
    // leaves it that way.
    FillPresetList(Selection());
}

void CPresetPage::Load(IPreset& presets) {
    const int selection = Selection();
    if (selection < 0) return;
    // Entry 0 becomes -1, which stands for the factory settings; entry 3 loads saved set 2.
    const HRESULT loaded = presets.LoadPreset(selection - 1);
    if (loaded < 0) return ShowPresetError(m_hWnd, loaded);
    // Every panel reads the camera's new values.
    if (CameraPanelDevice* panels = device()->AsCameraPanelDevice())
        panels->NotifyPanels(kCodeReread);
}

void CPresetPage::Overwrite(IPreset& presets) {
    const int selection = Selection();
    // Entry 0 has to stop here: as an unsigned index, 0 - 1 would become 4294967295.
    if (selection <= 0) return;
    const HRESULT written = presets.UpdatePreset(static_cast<uint32_t>(selection - 1));
    if (written < 0) return ShowPresetError(m_hWnd, written);
    FillPresetList(selection);
}

void CPresetPage::Manage(IPreset& presets) {
    // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
    Win32PanelFileDialogs files(m_hWnd);
    CPresetManagementDlg dialog(presets, files);
    // The stored table may have a new order or length, so the old position means nothing and the
    // selection returns to entry 0. After Cancel the list stays as it is.
    if (dialog.DoModal(m_hWnd) == IDOK) FillPresetList(0);
}

}  // namespace vandrel::twain
#endif
