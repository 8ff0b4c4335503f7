// The main window's docks, the advanced bar and the time-lapse action, and
// the slots that do nothing by design. The view tabs are in
// main_window_tabs.cpp, calibrations and the measurement list in
// main_window_calibration.cpp.
#include <QAction>
#include <QDockWidget>

#include "camera/camera.h"
#include "camera/ctrl_panel.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/main_window.h"

void MainWindow::onHideSideDocks() {
    m_ctrlDock->hide();
    m_dockBar->show();
}

void MainWindow::onShowSideDocks(const bool& /*hidden*/) {
    m_ctrlPanel->reLayoutPanels();
    m_ctrlDock->show();
}

void MainWindow::reLayoutActions() {
    m_dockBar->resetBar();
}

void MainWindow::resetAdvStatus(bool enable) {
    if (!m_advBar) return;
    m_advBar->reset();
    m_advBar->enableAdv(enable);
}

void MainWindow::enableAutoCap(bool on) {
    m_actTimeLapse->setEnabled(on);
}

void MainWindow::setCapOem(const bool& oem) {
    ZxCamera* camera = m_ctrlPanel->camera();
    if ((camera && camera->isAutoCapture()) || oem == m_capOem) return;
    m_capOem = oem;
    m_actTimeLapse->setEnabled(!oem);
}

// Slots that do nothing by design.
void MainWindow::onCurMeasureTabChanged(int /*index*/) {}
void MainWindow::onUpdateList(QString /*text*/) {}
void MainWindow::onRecvProMsg(int* /*data*/, int /*count*/, bool /*on*/) {}

// The trigger images come with the status and trigger room.
void MainWindow::onMultiTrigger(QImage /*image*/) {}
