/*
 * Runs two modal dialogs, one for typing an exposure time and one for the limits of automatic
 * exposure. Each Run function passes its state as the dialog parameter, and the dialog procedure
 * keeps that pointer in DWLP_USER for the later messages; the state may live on the caller's stack
 * because the call returns only after the dialog has closed. The time dialog hands its value back
 * and leaves the writing to the caller, while the auto dialog writes its fields itself on OK. In
 * both, OK with invalid input shows an error and keeps the dialog open.
 */
#include "dshow/pages/win32/exposure_dialogs.h"

#include <commctrl.h>

#include <string>

#include "dshow/mui/win32/mui.h"
#include "dshow/pages/exposure_auto_options.h"
#include "dshow/pages/exposure_controls.h"
#include "dshow/pages/exposure_time_entry.h"
#include "dshow/pages/win32/page_module.h"
#include "dshow/pages/win32/page_texts.h"
#include "win/win32/win32_services.h"

namespace vandrel::pages {
namespace {

using namespace exposure_ids;

constexpr wchar_t kTipText[] =
    L"Tips: Calculate the average brightness of specified percentage top brightest pixels in "
    L"interest area. Enable the peak mode option when the background is dark and the target is "
    L"overexposed in average mode. Frame rate may be affected when this option is enabled due to "
    L"higher CPU consumption.";

std::wstring ItemText(HWND dialog, int id) {
    // The 257th place holds the terminating null.
    wchar_t text[257] = {};  // at most 256 characters are read
    ::GetDlgItemTextW(dialog, id, text, 257);
    return text;
}

void SetUpDownRange(HWND dialog, int id, unsigned low, unsigned high) {
    ::SendDlgItemMessageW(dialog, id, UDM_SETRANGE32, low, high);
}

// ---- "Exposure Time" ----

struct TimeDialogState {
    const TypedTimeRequest& request;
    // In µs, and meaningful only once ConfirmTime has returned true.
    unsigned chosen = 0;
};

void InitTimeDialog(HWND dialog, TimeDialogState& state) {
    const TypedTimeRequest& request = state.request;
    // The caller's time is the fallback, kept when the camera's call does not set the value.
    uint32_t value = request.expoTime;
    request.cam.get_RealExpoTime(&value);
    // The range goes first, because the up-down limits a new position to the range it has at that
    // moment.
    SetUpDownRange(dialog, kTimeUpDown, request.timeMin, request.timeMax);
    ::SendDlgItemMessageW(dialog, kTimeUpDown, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
    const std::wstring range =
        TimeRangeText(PageText(L"Range", request.langId), request.timeMin, request.timeMax);
    ::SetDlgItemTextW(dialog, kTimeRange, range.c_str());
    ::SetDlgItemTextW(dialog, kTimeEdit, MillisecondsText(value).c_str());
    TranslateModalDialog(dialog, request.langId);
}

// Parses the text once more instead of taking the up-down's position, which still holds the last
// valid time when the text is invalid. On an error the state stays unchanged.
bool ConfirmTime(HWND dialog, TimeDialogState& state) {
    const TypedTimeRequest& request = state.request;
    const TypedTime typed =
        ParseTypedTime(ItemText(dialog, kTimeEdit), request.timeMin, request.timeMax);
    if (typed.error != TypedTimeError::none) {
        ::SetFocus(::GetDlgItem(dialog, kTimeEdit));
        mui::MuiMessageBox(request.langId, dialog, TypedTimeMessage(typed.error), L"Error",
                           MB_ICONINFORMATION);
        return false;
    }
    state.chosen = typed.time;
    return true;
}

// Keeps the edit and the up-down in step both ways: typing moves the up-down, and its arrows
// rewrite the edit.
INT_PTR CALLBACK TimeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitTimeDialog(dialog, *reinterpret_cast<TimeDialogState*>(lParam));
        return TRUE;
    }
    auto* state = reinterpret_cast<TimeDialogState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    // Some messages, WM_SETFONT for one, arrive before WM_INITDIALOG, when no state is stored yet.
    if (!state) return FALSE;
    const TypedTimeRequest& request = state->request;
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kTimeEdit && HIWORD(wParam) == EN_CHANGE) {
                const TypedTime typed =
                    ParseTypedTime(ItemText(dialog, kTimeEdit), request.timeMin, request.timeMax);
                // Half-typed or out-of-range text leaves the up-down where it was; the error is
                // shown only on OK.
                if (typed.error == TypedTimeError::none)
                    ::SendDlgItemMessageW(dialog, kTimeUpDown, UDM_SETPOS32, 0,
                                          static_cast<LPARAM>(typed.time));
            } else if (LOWORD(wParam) == IDOK) {
                if (ConfirmTime(dialog, *state)) ::EndDialog(dialog, IDOK);
            } else if (LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, IDCANCEL);
            }
            return TRUE;
        case WM_VSCROLL:
            // The message carries the handle of the control that sent it, so scrolling from
            // elsewhere does not touch the edit.
            if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, kTimeUpDown)) {
                // The edit holds milliseconds with decimals, the up-down µs.
                BOOL invalid = FALSE;
                // The position is in µs, so 1500 stands for 1.5 ms, and MillisecondsText makes the
                // text from it.
                const auto position = static_cast<unsigned>(::SendDlgItemMessageW(
                    dialog, kTimeUpDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&invalid)));
                ::SetDlgItemTextW(dialog, kTimeEdit, MillisecondsText(position).c_str());
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- "Auto Exposure" ----

struct FieldRow {
    int edit;
    int upDown;
    // 0 when the dialog has no label for the range, as in the percent row; InitAutoDialog then
    // writes no range text.
    int rangeLabel;
    const FieldLimits& limits;
    const wchar_t* unit;
    // The most characters the edit lets the user type.
    int characters;
};
const FieldRow kFieldRows[] = {
    {kMaxTimeEdit, kMaxTimeUpDown, kMaxTimeRange, kAutoExpoTimeLimits, L"ms", 5},
    {kMaxGainEdit, kMaxGainUpDown, kMaxGainRange, kAutoExpoGainLimits, L"", 5},
    {kThresholdEdit, kThresholdUpDown, kThresholdRange, kAutoExpoThresholdLimits, L"", 2},
    {kPercentEdit, kPercentUpDown, 0, kAutoExpoPercentLimits, L"", 2},
};

// Gives nothing for text that is empty, not a number or too large. The last argument asks for an
// unsigned value, so a minus sign fails too. The caller can thus tell a bad entry from a typed 0.
std::optional<unsigned> ReadNumber(HWND dialog, int id) {
    BOOL ok = FALSE;
    const UINT value = ::GetDlgItemInt(dialog, id, &ok, FALSE);
    if (!ok) return std::nullopt;
    return value;
}

void ShowNumber(HWND dialog, int id, const std::optional<unsigned>& value) {
    // Without a value the field keeps the text it has.
    if (value) ::SetDlgItemInt(dialog, id, *value, FALSE);
}

// The policy is used directly as the index in the list, so the list must be filled first and its
// order must match the policy values. ReadFields relies on the same order.
void ShowFields(HWND dialog, const AutoExpoFields& fields) {
    ShowNumber(dialog, kMaxTimeEdit, fields.timeMs);
    ShowNumber(dialog, kMaxGainEdit, fields.gain);
    ShowNumber(dialog, kThresholdEdit, fields.threshold);
    ShowNumber(dialog, kPercentEdit, fields.percent);
    ::CheckRadioButton(dialog, kPeakDisable, kPeakEnable,
                       fields.peakEnabled ? kPeakEnable : kPeakDisable);
    ::SendDlgItemMessageW(dialog, kPolicyList, CB_SETCURSEL, static_cast<WPARAM>(fields.policy), 0);
}

AutoExpoFields ReadFields(HWND dialog) {
    AutoExpoFields fields;
    fields.timeMs = ReadNumber(dialog, kMaxTimeEdit);
    fields.gain = ReadNumber(dialog, kMaxGainEdit);
    fields.threshold = ReadNumber(dialog, kThresholdEdit);
    fields.percent = ReadNumber(dialog, kPercentEdit);
    fields.peakEnabled = ::IsDlgButtonChecked(dialog, kPeakEnable) == BST_CHECKED;
    const LRESULT item = ::SendDlgItemMessageW(dialog, kPolicyList, CB_GETCURSEL, 0, 0);
    // With nothing selected the policy reads as 0, the first item.
    fields.policy = item == CB_ERR ? 0 : static_cast<int32_t>(item);
    return fields;
}

void FillPolicyList(HWND dialog, const AutoExpoRecord& record) {
    // The items are added in the order PolicyItems gives, since ShowFields and ReadFields take an
    // item's index for the policy itself.
    for (const PolicyItem& item : PolicyItems(record.gainShown)) {
        std::wstring text = PageText(item.text, record.langId);
        // A note follows its text in brackets, each translated on its own.
        if (item.note) text += std::wstring(L" (") + PageText(item.note, record.langId) + L")";
        ::SendDlgItemMessageW(dialog, kPolicyList, CB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void InitAutoDialog(HWND dialog, AutoExpoRecord& record) {
    record.dialog = dialog;
    TranslateModalDialog(dialog, record.langId);
    ::SetDlgItemTextW(dialog, kTips, PageText(kTipText, record.langId));
    // Must come before ShowFields, because an empty list has no item to select.
    FillPolicyList(dialog, record);
    const std::wstring range = PageText(L"Range", record.langId);
    const std::wstring byDefault = PageText(L"Default", record.langId);
    for (const FieldRow& row : kFieldRows) {
        SetUpDownRange(dialog, row.upDown, row.limits.min, row.limits.max);
        ::SendDlgItemMessageW(dialog, row.edit, EM_LIMITTEXT, row.characters, 0);
        if (row.rangeLabel)
            ::SetDlgItemTextW(dialog, row.rangeLabel,
                              FieldRangeText(range, byDefault, row.limits, row.unit).c_str());
    }
    // The opening values come from the camera and the registry, the same two places that
    // ConfirmAutoDialog writes to.
    ShowFields(dialog, ReadAutoExpoFields(*record.cam, win::Win32Registry(), record.gainShown));
    // Without a gain control the policy and the gain stay visible but cannot be changed. Their
    // values are still read on OK, and gainShown tells the checking and writing calls about it.
    if (!record.gainShown) {
        for (int id : {kPolicyList, kMaxGainEdit, kMaxGainUpDown})
            ::EnableWindow(::GetDlgItem(dialog, id), FALSE);
    }
}

// Needs a field that is really invalid: none would fall to the default and give the percent edit,
// so the caller tests for none first.
int EditOf(AutoExpoField field) {
    switch (field) {
        case AutoExpoField::time:
            return kMaxTimeEdit;
        case AutoExpoField::gain:
            return kMaxGainEdit;
        case AutoExpoField::threshold:
            return kThresholdEdit;
        default:
            return kPercentEdit;
    }
}

// The fields are all read and checked before the write, so an invalid entry keeps the valid ones
// from being written too. Only the first invalid field is reported, and it gets the focus.
bool ConfirmAutoDialog(HWND dialog, const AutoExpoRecord& record) {
    const AutoExpoFields fields = ReadFields(dialog);
    const AutoExpoField invalid = FirstInvalidField(fields, record.gainShown);
    if (invalid != AutoExpoField::none) {
        ::SetFocus(::GetDlgItem(dialog, EditOf(invalid)));
        mui::MuiMessageBox(record.langId, dialog, L"The input value is invalid.", L"Error",
                           MB_ICONWARNING);
        return false;
    }
    WriteAutoExpoFields(*record.cam, win::Win32Registry(), fields, record.gainShown);
    return true;
}

INT_PTR CALLBACK AutoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitAutoDialog(dialog, *reinterpret_cast<AutoExpoRecord*>(lParam));
        return TRUE;
    }
    auto* record = reinterpret_cast<AutoExpoRecord*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (!record || message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        // Changes only what the dialog shows. The defaults reach the camera on OK, and Cancel
        // drops them.
        case kAutoDefaults: {
            AutoExpoFields fields = ReadFields(dialog);
            ResetAutoExpoFields(fields, record->gainShown);
            ShowFields(dialog, fields);
            break;
        }
        case IDOK:
            if (ConfirmAutoDialog(dialog, *record)) ::EndDialog(dialog, IDOK);
            break;
        case IDCANCEL:
            ::EndDialog(dialog, IDCANCEL);
            break;
        default:
            break;
    }
    return TRUE;
}

}  // namespace

std::optional<unsigned> RunExposureTimeDialog(HWND owner, const TypedTimeRequest& request) {
    TimeDialogState state{request};
    const INT_PTR result = ::DialogBoxParamW(PagesModule(), MAKEINTRESOURCEW(kTimeDialog), owner,
                                             &TimeDialogProc, reinterpret_cast<LPARAM>(&state));
    // A dialog that could not be created gives a result other than IDOK as well, so the caller
    // sees it as a Cancel.
    if (result != IDOK) return std::nullopt;
    return state.chosen;
}

bool RunAutoExposureDialog(HWND owner, AutoExpoRecord& record) {
    return ::DialogBoxParamW(PagesModule(), MAKEINTRESOURCEW(kAutoDialog), owner, &AutoDialogProc,
                             reinterpret_cast<LPARAM>(&record)) == IDOK;
}

}  // namespace vandrel::pages
