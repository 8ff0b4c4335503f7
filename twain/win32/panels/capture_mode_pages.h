#pragma once
// The four small capture-mode panels: colour or gray output (CModePage), bin
// or skip (CSamplePage), the flips (CFlipPage) and the light frequency
// (CHzPage). Each sends a click to the camera, tells the other panels what
// changed, and shows the camera's value again on code 7.
#if defined(_WIN32)
#include <array>

#include "twain/win32/panels/base_page.h"
#include "twain/win32/panels/dialog_controls.h"

namespace vandrel::twain {

// The shared shape: T provides IDD, OnClicked(camera, id) and Show(camera).
template <class T>
class CCaptureModePage : public CBasePage<T> {
  public:
    using CBasePage<T>::CBasePage;

    void Refresh(int code) override {
        if (code != kCodeReread) return CBasePage<T>::Refresh(code);
        if (ICam* camera = controls::CameraOf(this->device())) static_cast<T*>(this)->Show(*camera);
    }

    static const auto& MessageMap() {
        static constexpr std::array map{
            ui::OnMessage<T>(WM_COMMAND, &CCaptureModePage::OnCommand),
        };
        return map;
    }

  private:
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        ICam* camera = controls::CameraOf(this->device());
        if (!camera || HIWORD(wParam) != BN_CLICKED ||
            !static_cast<T*>(this)->OnClicked(*camera, LOWORD(wParam)))
            handled = FALSE;
        return 0;
    }
};

class CModePage final : public CCaptureModePage<CModePage> {
  public:
    enum { IDD = 1111 };
    using CCaptureModePage::CCaptureModePage;
    bool OnClicked(ICam& camera, int id);
    void Show(ICam& camera);
};

class CSamplePage final : public CCaptureModePage<CSamplePage> {
  public:
    enum { IDD = 1110 };
    using CCaptureModePage::CCaptureModePage;
    bool OnClicked(ICam& camera, int id);
    void Show(ICam& camera);
};

class CFlipPage final : public CCaptureModePage<CFlipPage> {
  public:
    enum { IDD = 1109 };
    using CCaptureModePage::CCaptureModePage;
    bool OnClicked(ICam& camera, int id);
    void Show(ICam& camera);
};

class CHzPage final : public CCaptureModePage<CHzPage> {
  public:
    enum { IDD = 1108 };
    using CCaptureModePage::CCaptureModePage;
    bool OnClicked(ICam& camera, int id);
    void Show(ICam& camera);
};

}  // namespace vandrel::twain
#endif
