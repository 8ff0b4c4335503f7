// The main window's side of both libraries: the announcement at start, the
// two callbacks the libraries call from their own threads, and the
// finalisation at close.
#include <mutex>
#include <set>

#include "camera/base/lib_loader.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "shell/main_window.h"
#include "shell/tab_widget.h"

namespace {

// The windows the callbacks may reach. The camera library's network engine
// runs until the library is unloaded, so a callback can come after its
// window is gone; such a callback is dropped instead of reaching freed memory.
struct LiveWindows {
    std::recursive_mutex mutex;
    std::set<const void*> windows;
};

LiveWindows& liveWindows() {
    static LiveWindows live;
    return live;
}

}  // namespace

void MainWindow::announceToLibraries() {
    {
        LiveWindows& live = liveWindows();
        std::lock_guard<std::recursive_mutex> lock(live.mutex);
        live.windows.insert(this);
    }
    if (!g_lib) return;
    if (g_lib->Vandrelcam_HotPlug)
        g_lib->Vandrelcam_HotPlug(&MainWindow::OrvixcamHotPlugCallback, this);
    if (g_lib->Vandrelcam_GigeEnable)
        g_lib->Vandrelcam_GigeEnable(&MainWindow::OrvixcamHotPlugCallback, this);
    connect(this, &MainWindow::orvixnamEvent, m_ctrlPanel, &ZxCtrlPanel::notifyEvent);
    g_lib->nam_Init(&MainWindow::OrvixnamEventCallback, this);
    g_lib->nam_PriFlag(0, 1);
    if (!get__SUPPORT_NAM()) g_lib->nam_PriFlag(0, 2);
}

MainWindow::~MainWindow() {
    // The tabs and their views outlive this body: what they emit while they
    // go (a view's undo stack emptied as it is destroyed) must not reach a
    // window that is being taken apart.
    for (int i = 0; i < m_tabWidget->count(); ++i) m_tabWidget->widget(i)->disconnect(this);
    m_tabWidget->disconnect(this);
    LiveWindows& live = liveWindows();
    std::lock_guard<std::recursive_mutex> lock(live.mutex);
    live.windows.erase(this);
    if (g_mw == this) g_mw = nullptr;
    clearMeasureEnv(this);
}

void MainWindow::OrvixcamHotPlugCallback(void* context) {
    LiveWindows& live = liveWindows();
    std::lock_guard<std::recursive_mutex> lock(live.mutex);
    if (!live.windows.count(context)) return;
    // The panel's own connection queues the handling to the GUI thread.
    emit static_cast<MainWindow*>(context)->m_ctrlPanel->eventHotPlug(QString());
}

void MainWindow::OrvixnamEventCallback(uint event, uint param, void* context,
                                       OrvixnamEventExtra* /*extra*/) {
    LiveWindows& live = liveWindows();
    std::lock_guard<std::recursive_mutex> lock(live.mutex);
    if (!live.windows.count(context)) return;
    emit static_cast<MainWindow*>(context)->orvixnamEvent(event, param);
}
