#pragma once
// A settings panel as its host sees it: an object that owns a child window.
#include "twain/device/window_types.h"

namespace vandrel::twain {

class Panel {
  public:
    virtual ~Panel() = default;
    // The panel's dialog; null when it could not be made.
    virtual WindowHandle Window() const = 0;
};

}  // namespace vandrel::twain
