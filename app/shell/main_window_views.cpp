// The main window's share of the views, calibrations, docks and status
// items that the window itself calls. Opening image files, the calibration
// dialogs, the measurement rows and the trigger images come with the views
// and measurement rooms; their slots are connected here and do nothing yet.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QToolButton>

#include "camera/camera.h"
#include "camera/ctrl_panel.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "shell/adv_bar.h"
#include "shell/build_constants.h"
#include "shell/dock_bar.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "shell/view.h"

void MainWindow::onCurTabChanged(int index) {
    m_curView = qobject_cast<ZxView*>(m_tabWidget->widget(index));
    resetMeasureStatus();
    if (m_curView) {
        m_curView->resetMManager();
        if (m_zoomBox->count() <= 1) initZoomComboBox();
        m_zoomBox->setEnabled(true);
        if (!m_curView->fitted()) m_curView->fitWindow();
        m_zoomBox->setCurrentIndex(m_curView->getScaleIndex());
        m_actSave->setEnabled(m_curView->saveEnabled() && !m_curView->processing());
        m_actQuickSave->setEnabled(m_curView->quickSaveEnabled());
        m_ctrlPanel->enablePanels(m_curView->type() == ViewVideo);
        m_measureBar->setEnable(m_measureInfo->rowCount() > 0);
    } else {
        m_zoomBox->setEnabled(false);
        m_actSave->setEnabled(false);
        m_actQuickSave->setEnabled(false);
        m_ctrlPanel->enablePanels(false);
        m_measureBar->setEnable(false);
    }
    updateStatusBar();
}

void MainWindow::resetMeasureStatus() {
    m_measureInfo->rmShapeItem(-1);
    m_measureBar->enableBtn(m_curView && m_curView->supportMeasure());
    if (ZxMeasureManager* manager = m_curView ? m_curView->getMManager() : nullptr)
        manager->setMeasureMode(ModeSelect);
}

void MainWindow::initZoomComboBox() {
    m_zoomBox->clear();
    for (int i = 0; i < g_zoomcnt; ++i) m_zoomBox->addItem(QStringLiteral("%1%").arg(g_zoom[i]));
}

void MainWindow::onCurZoomScaleIndexChanged(int index) {
    if (index < 0 || index >= g_zoomcnt || !m_curView) return;
    m_curView->updateScale(g_zoom[index]);
}

void MainWindow::updateStatusBar() {
    if (!m_curView) {
        for (ZxStatusBarItem* item :
             {m_canvasSizeItem, m_resolutionItem, m_fpsItem, m_tempItem, m_recordItem})
            item->setContent(QString());
        return;
    }
    m_canvasSizeItem->setContent(m_curView->getCanvSizeInfo());
    m_resolutionItem->setContent(m_curView->getCanvResInfo());
    if (m_curView->type() == ViewVideo) {
        ZxCamera* camera = m_ctrlPanel->camera();
        m_fpsItem->setContent(camera ? camera->fpsInfo() : QString());
        return;
    }
    for (ZxStatusBarItem* item : {m_fpsItem, m_tempItem, m_recordItem}) item->setContent(QString());
}

Calibration MainWindow::getCurCalibration() const {
    const int index = m_measureBar ? m_measureBar->magnifyIndex() : 0;
    if (index <= 0 || index > m_calibrations.size()) return Calibration();
    return m_calibrations[index - 1];
}

double MainWindow::getResolution() const {
    const bool ownResolution =
        m_curView && m_curView->type() != ViewVideo && m_curView->getMManager();
    return ownResolution ? m_curView->getMManager()->resolution() : getCurCalibration().resolution;
}

eUnit MainWindow::getUnit() const {
    return getResolution() > 0 ? static_cast<eUnit>(m_measureBar->unitIndex()) : UnitPx;
}

void MainWindow::onMagnifyIndexChanged(int index) {
    if (index >= 1 && index <= m_calibrations.size())
        m_measureBar->setUnitIndex(m_calibrations[index - 1].unit);
}

void MainWindow::setWithLayer(const bool& on) {
    m_withLayer = on;
}

void MainWindow::onInfoBtnClicked() {
    const bool show = !m_measureDock->isVisible();
    m_measureDock->setVisible(show);
    m_infoBtn->setArrowType(show ? Qt::DownArrow : Qt::UpArrow);
}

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
void MainWindow::onHistImageChanged(QImage& /*image*/) {}

// Slots whose work needs the view kinds, the measurement shapes or the
// calibration dialogs.
void MainWindow::onShowImage(QFileInfo /*file*/) {}
void MainWindow::onCanUndoChanged(bool /*canUndo*/) {}
void MainWindow::onMultiTrigger(QImage /*image*/) {}
void MainWindow::onUnitIndexChanged(int /*index*/) {}
void MainWindow::onCalibrationClicked() {}
void MainWindow::onCalibrationComplete(const Calibration& /*calibration*/) {}
void MainWindow::onCalibrationApply(const double& /*resolution*/) {}
void MainWindow::onDeleteAllClicked() {}
void MainWindow::onRecvCustomMsg(eMMsg /*msg*/, int /*value*/) {}
void MainWindow::onRecvTableMsg(eMMsg /*msg*/, int /*value*/) {}
void MainWindow::onResLabelDoubleClicked() {}
void MainWindow::onExportClicked() {}
void MainWindow::onNotifyProfile() {}
