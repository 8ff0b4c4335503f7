#pragma once
// The panel host's record of one panel, in display order.
#include <memory>

#include "twain/panels/panel.h"
#include "win/win_types.h"

namespace vandrel::twain {

struct PanelEntry {
    const win::WCHAR* title = nullptr;  // shown in the header, not owned
    const win::WCHAR* key = nullptr;    // the panel's identity ("IDD_CAMERA", ...), not owned
    std::unique_ptr<Panel> panel;
    int height = 0;         // of the panel's window when it was made
    bool visible = true;    // applies to the open camera; invisible entries take no room
    bool expanded = false;  // the panel shows under its header
};

}  // namespace vandrel::twain
