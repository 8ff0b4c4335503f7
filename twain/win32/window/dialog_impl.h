#pragma once
// CDialogImpl: a dialog made from the resource T::IDD of this module whose
// messages reach an object of T through T's message map. The object's address
// lives in the dialog's user data (DWLP_USER), set at WM_INITDIALOG from the
// creation parameter and cleared at WM_NCDESTROY; messages before
// WM_INITDIALOG get the default dialog handling.
//
// T provides: IDD and static MessageMap() returning a const reference to its table of
// MessageEntry<T> (a std::array).
#if defined(_WIN32)
#include <windows.h>

#include "twain/win32/window/message_map.h"
#include "twain/win32/window/window.h"

namespace vandrel::twain::ui {

template <class T>
class CDialogImpl : public CWindow, public CMessageMap {
  public:
    CDialogImpl() = default;
    CDialogImpl(const CDialogImpl&) = delete;
    CDialogImpl& operator=(const CDialogImpl&) = delete;

    BOOL ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        return DispatchMessageMap(static_cast<T&>(*this), T::MessageMap(), message, wParam, lParam,
                                  result);
    }
    // A modeless dialog still standing goes with its object.
    virtual ~CDialogImpl() {
        if (m_hWnd && !modal_) {
            ::SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
            ::DestroyWindow(m_hWnd);
        }
    }
    virtual DLGPROC GetDialogProc() { return &DialogProc; }
    virtual void OnFinalMessage(HWND) {}

    // Modeless; null when the dialog cannot be made.
    HWND Create(HWND parent) {
        modal_ = false;
        return ::CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(T::IDD), parent, &DialogProc,
                                    reinterpret_cast<LPARAM>(static_cast<CDialogImpl*>(this)));
    }
    // Modal: runs until EndDialog; -1 when the dialog cannot be made.
    INT_PTR DoModal(HWND parent) {
        modal_ = true;
        return ::DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(T::IDD), parent, &DialogProc,
                                 reinterpret_cast<LPARAM>(static_cast<CDialogImpl*>(this)));
    }
    BOOL EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result); }

  private:
    // Messages whose answer is the dialog procedure's own return value
    // rather than DWLP_MSGRESULT.
    static bool AnswersDirectly(UINT message) {
        switch (message) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
                return true;
            default:
                return false;
        }
    }

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            auto* self = reinterpret_cast<CDialogImpl*>(lParam);
            ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
            self->m_hWnd = dialog;
        }
        auto* self = reinterpret_cast<CDialogImpl*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (!self) return FALSE;
        LRESULT result = 0;
        const bool handled = self->ProcessWindowMessage(dialog, message, wParam, lParam, result);
        if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(dialog, DWLP_USER, 0);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(dialog);
            return FALSE;
        }
        if (!handled) return FALSE;
        if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
        return TRUE;
    }

    bool modal_ = false;
};

}  // namespace vandrel::twain::ui
#endif
