/*
 * Shows the presets in a two-column list and carries out the button commands on them. PresetBook
 * does the work on the filter's preset interface; the page asks for names and files, reports
 * negative results and rebuilds the list. OnConnect must have created the book before anything can
 * be listed, and Refill, ShowButtons and OnCommand do nothing without it. List row 0 is the
 * factory settings, and the records follow from row 1.
 */
#include "dshow/pages/win32/preset_page.h"

#include <commctrl.h>

#include "dshow/filter/win32/filter_interfaces.h"
#include "dshow/pages/page_messages.h"
#include "dshow/pages/win32/dialog_controls.h"
#include "dshow/pages/win32/preset_file_dialogs.h"
#include "dshow/pages/win32/preset_name_dialog.h"
#include "dshow/server/win32/module_values.h"
#include "dshow/shared/preset_messages.h"
#include "win/win32/win32_services.h"

namespace vandrel::pages {
namespace {

// The ids must match the controls of the page's dialog template.
enum Control : int {
    kList = 1005,
    kLoad = 1113,
    kSave = 1112,
    kOverwrite = 1114,
    kRename = 1120,
    kRemove = 1121,
    kDown = 1119,
    kUp = 1118,
    kExport = 1117,
    kImport = 1116,
};

std::wstring Wide(const win::WideString& text) {
    return std::wstring(text.begin(), text.end());
}

// The list's wide messages by name: the module is built without UNICODE.
void InsertColumn(HWND list, int index, LVCOLUMNW& column) {
    ::SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
}

// The text is taken by value because pszText needs a writable buffer. SendMessageW returns only
// once the list has handled the message, so the buffer lives long enough.
void SetCellText(HWND list, int row, int column, std::wstring text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void InsertRow(HWND list, int row, std::wstring index, const std::wstring& name) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = index.data();
    ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // Inserting an item sets only its first column; the name is a subitem and can be set only once
    // the row exists.
    SetCellText(list, row, 1, name);
}

}  // namespace

CPresetPropertyPage::CPresetPropertyPage(::IUnknown* outer)
    : CMuiPropertyPage(PageRowOf("CPresetPropertyPage"), outer) {}

CPresetPropertyPage::~CPresetPropertyPage() {
    // The base destructor releases only the camera interface, so a page destroyed while connected
    // gives back the preset interface here.
    ReleasePreset();
}

HRESULT CPresetPropertyPage::OnConnect(::IUnknown* object) {
    const HRESULT hr = CMuiPropertyPage::OnConnect(object);
    if (FAILED(hr)) return hr;
    // Connecting again without a disconnect would otherwise overwrite preset_ and lose its
    // reference.
    ReleasePreset();
    void* face = nullptr;
    if (FAILED(object->QueryInterface(dshow::AsGuid(kIidIPreset), &face))) return E_NOINTERFACE;
    preset_ = static_cast<IPreset*>(face);
    if (!preset_) return E_FAIL;
    book_ = std::make_unique<PresetBook>(*preset_);
    book_->Connect();
    return S_OK;
}

HRESULT CPresetPropertyPage::OnDisconnect() {
    ReleasePreset();
    return CMuiPropertyPage::OnDisconnect();
}

void CPresetPropertyPage::ReleasePreset() {
    // The book was built on *preset_, so it goes before our reference does. Both members end up
    // null, which makes a second call harmless.
    book_.reset();
    if (preset_) preset_->Release();
    preset_ = nullptr;
}

HRESULT CPresetPropertyPage::OnActivate() {
    TranslatePage();
    // Being active this early lets no write through: Active() guards only WM_COMMAND on this page,
    // while filling the list raises WM_NOTIFY.
    MarkActive();
    SetUpList();
    Refill(std::nullopt);
    return S_OK;
}

void CPresetPropertyPage::SetUpList() {
    const HWND list = Control(kList);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const int dpi = dshow::PageDpi();
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    // The structure wants a non-const pointer, but inserting a column only reads the text.
    column.pszText = const_cast<wchar_t*>(Text(L"Index"));
    column.cx = ::MulDiv(50, dpi, 96);
    InsertColumn(list, 0, column);
    column.pszText = const_cast<wchar_t*>(Text(L"Name"));
    // Widths are given for 96 dpi and scaled. At 144 dpi the index column gets 75 pixels and the
    // name column the client width less 90, which leaves 15 pixels free.
    column.cx = client.right - ::MulDiv(60, dpi, 96);
    InsertColumn(list, 1, column);
}

// Reads the presets again and rebuilds every row, which loses the selection; `select` is the row
// to select afterwards, none to leave the list without one.
void CPresetPropertyPage::Refill(std::optional<int> select) {
    if (!book_) return;
    book_->Read();
    const HWND list = Control(kList);
    ListView_DeleteAllItems(list);
    for (size_t row = 0; row < book_->rows(); ++row) {
        const std::wstring name = row == 0 ? Text(L"Factory Settings") : Wide(book_->RowName(row));
        InsertRow(list, static_cast<int>(row), Wide(book_->RowIndex(row)), name);
    }
    if (select) {
        const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
        ListView_SetItemState(list, *select, both, both);
    }
    // Called directly so that the buttons are also right when no row gets selected.
    ShowButtons();
    // Asked for with no selected row, so the number of records is the only input that varies.
    EnableControl(Window(), kExport, PresetButtonStates(0, -1, book_->records().size()).exportFile);
}

size_t CPresetPropertyPage::SelectedCount() const {
    return static_cast<size_t>(ListView_GetSelectedCount(Control(kList)));
}

std::optional<int> CPresetPropertyPage::Selection() const {
    if (SelectedCount() != 1) return std::nullopt;
    // Starting at -1 searches from the first row; as exactly one row is selected, the first hit is
    // the one.
    return ListView_GetNextItem(Control(kList), -1, LVNI_SELECTED);
}

void CPresetPropertyPage::ShowButtons() {
    if (!book_) return;
    const PresetButtons buttons =
        PresetButtonStates(SelectedCount(), Selection().value_or(-1), book_->records().size());
    const HWND dialog = Window();
    EnableControl(dialog, kLoad, buttons.load);
    // One flag governs all three buttons, and likewise one governs Up and Down.
    for (int id : {kOverwrite, kRename, kRemove}) EnableControl(dialog, id, buttons.overwrite);
    for (int id : {kUp, kDown}) EnableControl(dialog, id, buttons.move);
}

// Zero and positive results count as success. The warning box is modal, so a caller goes on only
// after the user has closed it.
bool CPresetPropertyPage::Succeeded(int result) {
    if (result >= 0) return true;
    ErrorBox(PresetMessage(result), MB_ICONWARNING);
    return false;
}

void CPresetPropertyPage::Save() {
    // Saving ends in a rebuilt list, so the selected row is remembered first and selected again by
    // its number.
    const std::optional<int> selected = Selection();
    const std::optional<std::wstring> name = AskPresetName(Window(), langId(), L"");
    if (!name) return;
    if (Succeeded(book_->Save(win::WideString(name->begin(), name->end())))) Refill(selected);
}

void CPresetPropertyPage::Rename(int row) {
    // Row 0 has no record to rename. With 3 records, rows 1 to 3 pass, while 0 and 4 return.
    if (row < 1 || size_t(row) > book_->records().size()) return;
    const std::optional<std::wstring> name =
        AskPresetName(Window(), langId(), Wide(book_->RowName(size_t(row))));
    if (!name) return;
    const win::WideString wide(name->begin(), name->end());
    if (!Succeeded(book_->Rename(row, wide))) return;
    // Only this cell is rewritten, which keeps the selection. The name is read back from the book,
    // not taken from the typed text.
    SetCellText(Control(kList), row, 1, Wide(book_->RowName(size_t(row))));
}

void CPresetPropertyPage::ImportFile() {
    const std::optional<std::wstring> path = ChoosePresetFile(Window(), langId(), false);
    if (!path) return;
    if (Succeeded(book_->Import(win::Win32Files(), path->c_str()))) Refill(std::nullopt);
}

void CPresetPropertyPage::ExportFile() {
    const std::optional<std::wstring> path = ChoosePresetFile(Window(), langId(), true);
    if (!path) return;
    if (Succeeded(book_->Export(Win32ExportFiles(), path->c_str()))) Refill(std::nullopt);
}

void CPresetPropertyPage::OnCommand(WORD id) {
    if (!book_) return;
    // Read once for all commands: those that work on a row do nothing unless exactly one is
    // selected.
    const std::optional<int> row = Selection();
    switch (id) {
        case kSave:
            Save();
            break;
        case kLoad:
            // The refresh is posted, so the pages, this one included, handle it after this command
            // has returned.
            if (row && Succeeded(book_->Load(*row))) Broadcast(PageMsgRefresh);
            break;
        case kOverwrite:
            // Called only for its warning on failure; the list is not rebuilt.
            if (row) Succeeded(book_->Overwrite(*row));
            break;
        case kRename:
            if (row) Rename(*row);
            break;
        case kRemove:
            if (row && Succeeded(book_->Remove(*row))) Refill(std::nullopt);
            break;
        case kUp:
        case kDown:
            if (row) {
                const PresetMove move = id == kUp ? book_->Up(*row) : book_->Down(*row);
                // The selection follows the preset to the row the book names. Without such a row
                // the list stays as it is, even on success.
                if (Succeeded(move.result) && move.selectRow) Refill(move.selectRow);
            }
            break;
        case kImport:
            ImportFile();
            break;
        case kExport:
            ExportFile();
            break;
        default:
            break;
    }
}

INT_PTR CPresetPropertyPage::OnReceiveMessage(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A button's click has notification code 0 (BN_CLICKED). Other codes, and commands
            // while inactive, are consumed without effect.
            if (Active() && HIWORD(wParam) == 0) OnCommand(LOWORD(wParam));
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Moving the selection raises this for the row that loses it and for the row that
            // gains it, so the buttons are recomputed from the list's current state each time.
            if (header->idFrom == kList && header->code == LVN_ITEMCHANGED) ShowButtons();
            break;
        }
        default:
            break;
    }
    return CMuiPropertyPage::OnReceiveMessage(dialog, message, wParam, lParam);
}

dshow::CUnknown* CreatePresetPage(::IUnknown* outer, HRESULT* hr) {
    return CreatePageObject<CPresetPropertyPage>(outer, hr);
}

}  // namespace vandrel::pages
