// The main window's docks and the dock bar, the advanced bar and the
// time-lapse action, and the slots that do nothing by design. The view tabs
// are in main_window_tabs.cpp, calibrations and the measurement list in
// main_window_calibration.cpp, trigger images and the timed-capture values
// in main_window_trigger.cpp.
#include <QAction>
#include <QDockWidget>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "panels/panel.h"
#include "shell/adv_bar.h"
#include "shell/dock_bar.h"
#include "shell/main_window.h"

void MainWindow::switchNavBar() {
    for (ZxPanel* panel : m_ctrlPanel->panels()) panel->switchNavBar();
}

void MainWindow::onHideSideDocks() {
    switchNavBar();
    m_ctrlDock->hide();
    m_dockBar->show();
}

void MainWindow::onShowSideDocks(const bool& /*hidden*/) {
    m_ctrlPanel->reLayoutPanels();
    switchNavBar();
    m_ctrlDock->show();
}

void MainWindow::reLayoutActions() {
    m_dockBar->resetBar();
    // Folded: the panels wait hidden for their popup; else they stand in the dock.
    const bool folded = !m_dockBar->isHidden();
    for (ZxPanel* panel : m_ctrlPanel->panels()) {
        panel->reset(folded);
        panel->setVisible(!folded);
        m_dockBar->addItem(panel);
    }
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
