// The main window's calibrations and measurement list: the current
// calibration, resolution and unit, the calibration dialogs, the table kept
// in step with the current view's shapes, deleting all shapes, the CSV
// export, the measurement dock's button and the status items of the view.
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextStream>
#include <QToolButton>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/printf_text.h"
#include "measure/calibration_dlg.h"
#include "measure/measure_bar.h"
#include "measure/measure_csv.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "measure/read_calib_dlg.h"
#include "measure/shapes/shape.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "views/image_view.h"
#include "views/view.h"

namespace {

ZxMeasureManager* managerOf(ZxView* view) {
    // A missing view and a view without a manager both end up as null, so callers need one test
    // for the two cases.
    return view ? view->getMManager() : nullptr;
}

// A shape whose row follows an edit of the selection: selected, visible
// and not locked.
bool followsSelection(const ZxMeasureManager& manager, int index) {
    // The index is not checked here; the caller has to keep it within m_shapes.
    const ZxShape* shape = manager.m_shapes[index];
    return shape->m_focus && shape->m_visible && !shape->m_lock;
}

// Asks before calibrating below the camera's largest resolution; true when
// the user stops there.
bool stopBelowLargestResolution(MainWindow& window, const ZxCamera& camera) {
    const QSize largest = camera.getMaxRes();
    // Only the widths are compared. A camera at 1920 whose largest width is 3840 brings up the
    // question, while equal widths never do, whatever the heights are.
    if (camera.width() == largest.width()) return false;
    QString text =
        formatTranslated(g_ml->value("ids_videocalibratemax1"),
                         {camera.width(), camera.height(), largest.width(), largest.height()});
    // The translated text may hold backslash, r, backslash, n as four plain characters; they
    // become one real line break before the box shows them.
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
    ZxMessageBox box(&window, text, MsgYes, MsgOk);
    // Yes is the answer that stops here, whereas in stopWhenZoomed it is No.
    return box.display() == MsgYes;
}

// Asks before calibrating on a zoomed view; true when the user stops there.
bool stopWhenZoomed(MainWindow& window, double scale) {
    // Only a scale of exactly 1 passes without a question. A scale of 0.5 is reported to the user
    // as 50.
    if (scale == 1.0) return false;
    const QString text = formatTranslated(g_ml->value("ids_videozoomfloat"), {scale * 100});
    ZxMessageBox box(&window, text, MsgYes | MsgNo, MsgOk);
    return box.display() == MsgNo;
}

}  // namespace

Calibration MainWindow::getCurCalibration() const {
    // Entry 0 of the bar means no calibration, so entry n belongs to m_calibrations[n - 1]. With
    // three calibrations, entry 3 gives the last one, while 0 or 4 gives a default Calibration. A
    // missing bar counts as entry 0.
    const int index = m_measureBar ? m_measureBar->magnifyIndex() : 0;
    if (index <= 0 || index > m_calibrations.size()) return Calibration();
    return m_calibrations[index - 1];
}

double MainWindow::curCalibrationResolution() const {
    return getCurCalibration().resolution;
}

double MainWindow::getResolution() const {
    // A view other than video that has a manager carries its own resolution, so images with
    // different scales can be open side by side. Video, and the case of no view, use the
    // calibration chosen in the bar.
    const bool ownResolution =
        m_curView && m_curView->type() != ViewVideo && m_curView->getMManager();
    return ownResolution ? m_curView->getMManager()->resolution() : getCurCalibration().resolution;
}

eUnit MainWindow::getUnit() const {
    // Without a positive resolution lengths can only be given in pixels, so the unit chosen in the
    // bar is ignored.
    return getResolution() > 0 ? static_cast<eUnit>(m_measureBar->unitIndex()) : UnitPx;
}

void MainWindow::addCalibration(Calibration calibration) {
    m_calibrations.append(calibration);
    m_measureBar->addCalibrations(m_calibrations);
    // The bar must have received the longer list before its new entry can be selected. Its entries
    // count from 1, so the list's size is the index of the calibration just appended: after adding
    // a third, entry 3 leads getCurCalibration to m_calibrations[2].
    m_measureBar->setMagnifyIndex(m_calibrations.size());
    m_measureBar->setUnitIndex(calibration.unit);
}

void MainWindow::recomputeShapes() {
    if (ZxMeasureManager* manager = managerOf(m_curView)) manager->updateAll();
}

void MainWindow::onMagnifyIndexChanged(int index) {
    if (index >= 1 && index <= m_calibrations.size())
        m_measureBar->setUnitIndex(m_calibrations[index - 1].unit);
    // Needed for entry 0 as well: it leaves the unit alone but still changes what
    // getCurCalibration returns.
    recomputeShapes();
}

void MainWindow::onUnitIndexChanged(int /*index*/) {
    recomputeShapes();
}

void MainWindow::onCalibrationClicked() {
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    if (m_calibrationDlg) {
        // One calibration at a time: the open dialog comes to the front.
        m_calibrationDlg->raise();
        return;
    }
    ZxCamera* camera = m_ctrlPanel->camera();
    // Both questions come before any state is changed, so a user who stops here leaves nothing to
    // undo.
    if (camera && stopBelowLargestResolution(*this, *camera)) return;
    if (stopWhenZoomed(*this, m_curView->getScale())) return;
    // From here on the view is in calibration mode and the bar's buttons are off.
    // onCalibrationComplete takes both back, so every way of ending the dialog has to lead there.
    manager->enableCalibration(true);
    m_measureBar->enableBtn(false);
    manager->setMeasureMode(ModeSelect);

    // The dialog is shown without blocking, so the user can change tabs while it is open. The
    // second argument is true just for image views, the same type that onCalibrationApply accepts.
    auto* dialog = new ZxCalibrationDlg(m_calibrations, m_curView->type() == ViewImage, this);
    m_calibrationDlg = dialog;
    m_calibrationView = m_curView;
    // The size must be settled first, because the position below is worked out from the dialog's
    // width.
    dialog->adjustSize();
    // Centres the dialog horizontally and puts its top edge at half the view's height. In a view
    // of 801 by 601, a dialog 301 wide gets the corner 400 - 150 = 250, 300, which is then mapped
    // to the screen.
    const QPoint corner((m_curView->width() - 1) / 2 - dialog->width() / 2,
                        (m_curView->height() - 1) / 2);
    dialog->move(m_curView->mapToGlobal(corner));
    connect(manager, &ZxMeasureManager::calibrationLengthChanged, dialog,
            &ZxCalibrationDlg::onLengthChanged);
    connect(dialog, &ZxCalibrationDlg::calibrationComplete, this,
            &MainWindow::onCalibrationComplete);
    connect(dialog, &ZxCalibrationDlg::calibrationApply, this, &MainWindow::onCalibrationApply);
    dialog->show();
}

void MainWindow::onCalibrationComplete(const Calibration& calibration) {
    // The calibration ends on the view it started on, even when the user
    // went to another tab meanwhile; when that view was closed, on none.
    ZxView* view = m_calibrationDlg ? m_calibrationView.data() : m_curView;
    // Both are cleared before the early return below; otherwise a view closed in the meantime
    // would leave onCalibrationClicked raising the old dialog instead of starting a new
    // calibration.
    m_calibrationDlg = nullptr;
    m_calibrationView = nullptr;
    ZxMeasureManager* manager = managerOf(view);
    if (!manager) return;
    manager->enableCalibration(false);
    // The buttons follow the view now in front, which need not be the one just calibrated.
    m_measureBar->enableBtn(m_curView && m_curView->supportMeasure());
    // An empty magnification means that there is no calibration to keep; the mode has already been
    // ended by then.
    if (calibration.magnification.isEmpty()) return;
    addCalibration(calibration);
    manager->updateAll();
}

void MainWindow::onCalibrationApply(const double& resolution) {
    // A resolution can be applied only to an image view; for video the call has no effect, since
    // getResolution takes the bar's calibration there.
    if (!m_curView || m_curView->type() != ViewImage) return;
    ZxMeasureManager* manager = m_curView->getMManager();
    manager->setResolution(resolution);
    // The shapes are recalculated after the new resolution is set, or they would still show
    // lengths at the old one.
    manager->updateAll();
    m_resolutionItem->setContent(m_curView->getCanvResInfo());
}

void MainWindow::onResLabelDoubleClicked() {
    if (!m_curView) return;
    ZxMeasureManager* manager = m_curView->getMManager();
    // Without a manager the dialog still opens, with a resolution of 0, but its result is then not
    // used.
    ZxReadCalibDlg dialog(m_calibrations, manager ? manager->resolution() : 0, this);
    m_measureInfo->choseAllShapes(false);
    if (dialog.exec() == QDialog::Accepted && manager) {
        manager->setResolution(dialog.resolution());
        manager->updateAll();
    }
    updateStatusBar();
    m_measureInfo->cancelChose(false);
}

void MainWindow::resetMeasureStatus() {
    // The table is emptied before the new view is looked at, so a view without a manager leaves no
    // rows of the previous one behind.
    m_measureInfo->rmShapeItem(-1);
    // The bar is made disabled as a whole; the current view decides.
    const bool measurable = m_curView && m_curView->supportMeasure();
    m_measureBar->setEnabled(measurable);
    m_measureBar->enableBtn(measurable);
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    manager->setMeasureMode(ModeSelect);
    QList<tagShapeItem> rows;
    manager->getShapeItemList(rows);
    for (const tagShapeItem& row : rows) m_measureInfo->addShapeItem(row);
}

void MainWindow::onRecvCustomMsg(eMMsg msg, int value) {
    // The table describes the current view: another view's shapes stay out.
    if (sender() && sender() != m_curView) return;
    // The meaning of value depends on the message: for an update, 0 asks for all rows and anything
    // else for the selected ones; for added, removed and toggled items it is an index.
    switch (msg) {
        case MsgUpdate:
            updateMMInfoItem(value == 0);
            break;
        case MsgSelectTool:
            m_measureBar->setSelectMode();
            break;
        case MsgItemAdded:
            addMMInfoItem(value);
            break;
        case MsgItemRemoved:
            removeMMInfoItem(value);
            break;
        case MsgCurrentChanged:
            selectMMInfoItem();
            break;
        case MsgItemToggled:
            selectMMInfoItem(value);
            break;
        default:
            break;
    }
}

// The way back from onRecvCustomMsg: edits and selections made in the table are carried over to
// the current view's shapes.
void MainWindow::onRecvTableMsg(eMMsg msg, int value) {
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    switch (msg) {
        case MsgUpdate:
            manager->updateShapeWithInfo(m_measureInfo->getShapeItem(value));
            break;
        case MsgCurrentChanged:
            manager->choseShape(value, false);
            break;
        case MsgItemToggled:
            manager->choseShape(value, true);
            break;
        case MsgItemRange: {
            // Two row numbers share one value, the first in the low 16 bits and the second in the
            // high 16. The value 0x00050002 gives 2 and 5. Shifting it as unsigned keeps a set top
            // bit from making the second number negative.
            const unsigned range = static_cast<unsigned>(value);
            manager->choseShape(static_cast<int>(range & 0xFFFF), static_cast<int>(range >> 16));
            break;
        }
        default:
            break;
    }
}

void MainWindow::addMMInfoItem(int index) {
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    const bool inRange = index >= 0 && index < manager->m_shapes.size();
    // An index outside the list falls back to the manager's current shape; when that is not in the
    // list either, no row is added.
    const int shape = inRange ? index : manager->indexOf(manager->m_curShape);
    if (shape < 0) return;
    tagShapeItem row = manager->getInfo(shape);
    // The row keeps the index from the message even when its content came from the current shape.
    row.index = index;
    m_measureInfo->addShapeItem(row);
    // The bar's state follows whether the table has rows, so it is set again after each addition
    // here and each removal in removeMMInfoItem.
    m_measureBar->setEnable(m_measureInfo->rowCount() > 0);
}

void MainWindow::updateMMInfoItem(bool all) {
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    for (int i = 0; i < manager->m_shapes.size(); ++i)
        if (all || followsSelection(*manager, i))
            m_measureInfo->updateShapeItem(manager->getInfo(i));
}

void MainWindow::removeMMInfoItem(int index) {
    m_measureInfo->rmShapeItem(index);
    m_measureBar->setEnable(m_measureInfo->rowCount() > 0);
}

// Takes the row from the manager's current shape, while the overload below is given the row by the
// message.
void MainWindow::selectMMInfoItem() {
    if (ZxMeasureManager* manager = managerOf(m_curView))
        m_measureInfo->choseShapeItem(manager->indexOf(manager->m_curShape), true);
}

void MainWindow::selectMMInfoItem(const int& row) {
    m_measureInfo->choseShapeItem(row, false);
}

void MainWindow::onDeleteAllClicked() {
    ZxMeasureManager* manager = managerOf(m_curView);
    if (!manager) return;
    ZxMessageBox box(this, g_ml->value("ids_deleteallitem"), MsgOk | MsgCancel, MsgOk);
    if (box.display() == MsgOk) manager->rmAllShapes();
}

void MainWindow::onExportClicked() {
    if (!m_measureInfo) return;
    // A shape still being drawn is no measurement.
    if (ZxMeasureManager* manager = managerOf(m_curView)) manager->cancelDrawing();
    // The text is made from the table's rows, so the file holds what the table lists.
    const QString text = measureCsvText(m_measureInfo->rows());
    QString filter = QStringLiteral("*.csv");
    // A filter without details, shown as it is (see ZxView::getSavePath).
    const QString path = QFileDialog::getSaveFileName(this, QString(), m_workDir, filter, &filter);
    // Cancelling leaves m_workDir as it was; only a successful export changes it.
    if (path.isEmpty()) return;
    // Written beside the old file and put in its place only when complete.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream stream(&file);
        // Set before the first write, or the text would be encoded with the system's locale.
        stream.setCodec("UTF-8");
        stream << text;
        // Pushes the buffered text into the file before the status is read; a write error would
        // otherwise show up only after the check.
        stream.flush();
        // After a stream error commit is not reached, and QSaveFile then drops its temporary file,
        // leaving an existing file at the path unchanged.
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        ZxMessageBox box(this, formatTranslated(g_ml->value("ids_savefilefail2"), {path}), MsgOk,
                         MsgOk);
        box.display();
        return;
    }
    m_workDir = QFileInfo(path).absolutePath();
}

void MainWindow::setWithLayer(const bool& on) {
    m_withLayer = on;
}

void MainWindow::onInfoBtnClicked() {
    const bool show = !m_measureDock->isVisible();
    m_measureDock->setVisible(show);
    m_infoBtn->setArrowType(show ? Qt::DownArrow : Qt::UpArrow);
}

void MainWindow::onNotifyProfile() {
    // Only live video needs this.
    if (m_curView && m_curView->type() == ViewVideo) {
        if (ZxMeasureManager* manager = m_curView->getMManager()) manager->updateProfile();
    }
}

void MainWindow::showStatusMessage(const QString& text) {
    statusBar()->showMessage(text);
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
    // For video the temperature and record items are left as they are; other views clear them
    // below together with the frame rate, so no live values stay on show beside a still image.
    if (m_curView->type() == ViewVideo) {
        ZxCamera* camera = m_ctrlPanel->camera();
        m_fpsItem->setContent(camera ? camera->fpsInfo() : QString());
        return;
    }
    for (ZxStatusBarItem* item : {m_fpsItem, m_tempItem, m_recordItem}) item->setContent(QString());
}
