#pragma once
// Where the main dialog goes when it is shown: centred on a reference
// rectangle and kept inside the work area.
#include "twain/source/dialog_windows.h"

namespace vandrel::twain {

struct WindowPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The dialog's top-left corner: the reference's centre minus half the
// dialog, then pushed inside the work area, its left and top edges winning
// when the dialog is larger than the work area.
WindowPoint PlaceDialog(const WindowRect& reference, const WindowRect& workArea,
                        const WindowRect& dialog);

}  // namespace vandrel::twain
