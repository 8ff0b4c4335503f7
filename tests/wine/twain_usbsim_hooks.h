#pragma once
// The test hooks the data source's simulated-USB variant exports beside
// DS_Entry, for a test host to reach what the source keeps inside: the open
// camera's object, a panel's dialog and a click on a panel's header.
#include <windows.h>

namespace vandrel {
class ICam;
}

extern "C" {
// The camera the device has open; null while none is (or no device exists).
using TwainUsbSimCameraHook = vandrel::ICam* (*)();
// The dialog of the panel made from dialog resource `dialog`; null when the
// device or that panel's window does not exist.
using TwainUsbSimPanelHook = HWND (*)(int dialog);
// A left click on the header of that panel, as the panel host receives one:
// it expands or collapses the panel. False when the header is not on view.
using TwainUsbSimClickHeaderHook = BOOL (*)(int dialog);
// Whether that panel is expanded.
using TwainUsbSimExpandedHook = BOOL (*)(int dialog);
}
