#pragma once
// The system's Open and Save dialogs for the panels' files, owned by the
// panel's window.
#if defined(_WIN32)
#include <windows.h>

#include "twain/panels/panel_files.h"

namespace vandrel::twain {

class Win32PanelFileDialogs final : public PanelFileDialogs {
  public:
    explicit Win32PanelFileDialogs(const HWND& owner) : owner_(owner) {}
    std::optional<win::WideString> AskOpen(const PanelFileQuestion& question) override;
    std::optional<win::WideString> AskSave(const PanelFileQuestion& question) override;

  private:
    std::optional<win::WideString> Ask(const PanelFileQuestion& question, bool save);
    const HWND& owner_;
};

}  // namespace vandrel::twain
#endif
