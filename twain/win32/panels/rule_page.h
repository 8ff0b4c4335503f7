#pragma once
// CRulePage: a settings panel whose behaviour is a PanelRules object. The
// dialog's clicks, slider moves, timer ticks and the Enter message go to the
// rules; notification codes go through the shared conventions first.
#if defined(_WIN32)
#include <windows.h>

#include <array>
#include <memory>

#include "twain/panels/panel_messages.h"
#include "twain/panels/panel_rules.h"
#include "twain/win32/panels/base_page.h"
#include "twain/win32/panels/dialog_control_view.h"

namespace vandrel::twain {

// Sent by a hooked edit field when Enter is pressed in it.
constexpr UINT kMsgPanelEnter = WM_APP + 3;

template <class T>
class CRulePage : public CBasePage<T> {
  public:
    CRulePage(const uint32_t* controls, PanelDevice* device)
        : CBasePage<T>(controls, device), view_(this->m_hWnd) {}
    // The window goes while the rules it talks to still stand.
    ~CRulePage() override {
        if (this->m_hWnd) ::DestroyWindow(this->m_hWnd);
    }

    void Refresh(int code) override {
        CBasePage<T>::Refresh(code);  // 5 comes back here as 7
        if (code != kCodeCameraOpened && rules_) rules_->OnCode(code);
    }

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<T>(WM_INITDIALOG, &CRulePage::OnInitDialog),
            ui::OnMessage<T>(WM_COMMAND, &CRulePage::OnCommand),
            ui::OnMessage<T>(WM_HSCROLL, &CRulePage::OnScroll),
            ui::OnMessage<T>(WM_TIMER, &CRulePage::OnTimer),
            ui::OnMessage<T>(kMsgPanelEnter, &CRulePage::OnEnter),
            ui::OnMessage<T>(WM_NOTIFY, &CRulePage::OnNotifyMessage),
        };
        return map;
    }

  protected:
    // Called by the final class's constructor.
    void SetRules(std::unique_ptr<PanelRules> rules) { rules_ = std::move(rules); }
    ControlView& view() { return view_; }
    // What the window needs beyond the rules (subclassing, limits).
    virtual void OnWindowReady() {}
    // WM_COMMAND not meant for the rules; true when taken.
    virtual bool OnOwnCommand(int, int) { return false; }
    virtual LRESULT OnOwnNotify(NMHDR*) { return 0; }

  private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        mui::MuiTranslateDialog(this->m_hWnd, 0);
        Refresh(kCodeNoCamera);
        OnWindowReady();
        if (rules_) rules_->OnInit();
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (!OnOwnCommand(id, code) && rules_) rules_->OnCommand(id, code);
        return 0;
    }
    LRESULT OnScroll(UINT, WPARAM, LPARAM control, BOOL& handled) {
        if (!control || !rules_) return handled = FALSE, 0;
        rules_->OnScroll(::GetDlgCtrlID(reinterpret_cast<HWND>(control)));
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL&) {
        if (rules_) rules_->OnTimer(static_cast<int>(id));
        return 0;
    }
    LRESULT OnEnter(UINT, WPARAM, LPARAM, BOOL&) {
        if (rules_) rules_->OnEnter();
        return 0;
    }
    LRESULT OnNotifyMessage(UINT, WPARAM, LPARAM header, BOOL&) {
        return OnOwnNotify(reinterpret_cast<NMHDR*>(header));
    }

    DialogControlView view_;
    std::unique_ptr<PanelRules> rules_;
};

}  // namespace vandrel::twain
#endif
