#pragma once
// A page tells the frame's other pages (and itself) that something they
// show has changed; each re-reads it from the camera.
#include <windows.h>

namespace vandrel::pages {

// Posts `message` (wParam 0, lParam 0) to every descendant window of the
// property frame, the parent of the dialog's parent. A dialog without such
// a frame gets the message alone.
void BroadcastToPages(HWND dialog, UINT message);

}  // namespace vandrel::pages
