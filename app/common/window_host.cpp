/*
 * Keeps the global window pointer and reads it as a widget.
 */
#include "common/window_host.h"

WindowHost* g_mw = nullptr;

QWidget* hostWindow() {
    return g_mw ? g_mw->asWidget() : nullptr;
}
