/*
 * Shows a modal dialog that asks for a preset name. AskPresetName keeps a NameRequest on its stack
 * and passes its address to the dialog procedure, which fills it in on OK; this works because
 * DialogBoxParamW returns only after the dialog has ended.
 */
#include "dshow/pages/win32/preset_name_dialog.h"

#include "dshow/pages/preset_name.h"
#include "dshow/pages/win32/page_module.h"
#include "dshow/pages/win32/page_texts.h"

namespace vandrel::pages {
namespace {

constexpr int kNameDialog = 144;
constexpr int kNameEdit = 1044;
// Room for 255 characters and the NUL; GetDlgItemTextW cuts off longer text.
constexpr int kEditRoom = 256;

struct NameRequest {
    LANGID langId;
    std::wstring name;
    bool confirmed = false;
};

INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* request = reinterpret_cast<NameRequest*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        TranslateModalDialog(dialog, request->langId);
        if (!request->name.empty()) ::SetDlgItemTextW(dialog, kNameEdit, request->name.c_str());
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    // DWLP_USER is zero until WM_INITDIALOG has stored the request, hence the null test for OK
    // below.
    auto* request = reinterpret_cast<NameRequest*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (LOWORD(wParam) == IDOK && request) {
        wchar_t typed[kEditRoom] = {};
        ::GetDlgItemTextW(dialog, kNameEdit, typed, kEditRoom);
        // The name is UTF-16 inside; WCHAR and wchar_t are one type here.
        const std::optional<win::WideString> name = AcceptedPresetName(typed);
        if (!name) return TRUE;  // an empty name keeps the dialog open
        request->name.assign(name->begin(), name->end());
        request->confirmed = true;
        ::EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

std::optional<std::wstring> AskPresetName(HWND owner, LANGID langId, const std::wstring& initial) {
    NameRequest request{langId, initial};
    ::DialogBoxParamW(PagesModule(), MAKEINTRESOURCEW(kNameDialog), owner, &NameDialogProc,
                      reinterpret_cast<LPARAM>(&request));
    // The flag is set only on an accepted name, so Cancel and a dialog that could not be created
    // both give none.
    if (!request.confirmed) return std::nullopt;
    return request.name;
}

}  // namespace vandrel::pages
