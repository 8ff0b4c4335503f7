// The handlers of the main tool bar's own actions and of the dialogs the
// window owns.
#include <QAction>
#include <QDir>
#include <QFileDialog>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "measure/calib_manager_panel.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "measure/option_panel.h"
#include "measure/scale_bar_dlg.h"
#include "measure/shape_set_panel.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/save_panel.h"
#include "panels/capture/trigger_option_dlg.h"
#include "shell/lang_panel.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "shell/tab_widget.h"
#include "views/view.h"

QString buildAboutText(const QString& domain) {
    // Built as text of any length: a long translation cannot overrun anything.
    const QString organisation = QString::fromLatin1(get__APP_ORG_NAME());
    // The three texts go into one arg call, which fills all placeholders in a single pass, so a
    // percent sign inside a translation is not mistaken for a placeholder.
    QString text = QStringLiteral("%1 %2 %3 2024-2026")
                       .arg(organisation, g_ml->value("ids_cpyrgt"), g_ml->value("ids_cchar"));
    text += QStringLiteral("<p>") +
            QStringLiteral("%1: %2 %3")
                .arg(g_ml->value("ids_built"), QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    // The platform name comes first, then a space, then version and revision joined by a dot:
    // version 1.2 with revision 345 reads as 1.2.345.
    text += QStringLiteral("<p>") + g_ml->value("ids_version") + QStringLiteral(": ") +
            QLatin1String(get__PLATFORM_NAME()) + QLatin1Char(' ') +
            QLatin1String(get__APP_VERSION()) + QLatin1Char('.') +
            QLatin1String(get__SVNREVISION());
    // A domain of zero or one character adds no link paragraph.
    if (domain.size() > 1)
        text += QStringLiteral("<p><a href = ") + domain + QStringLiteral(" >") + domain +
                QStringLiteral("</a>");
    return text;
}

void MainWindow::onOpenAbout() {
    ZxMessageBox box(this, buildAboutText(QString::fromLatin1(get__APP_ORG_DOMAIN())), MsgOk,
                     MsgOk);
    box.display();
}

void MainWindow::onOpenImage() {
    // The remembered folder may have been removed since the last use. The home folder then
    // replaces it in the member itself, so later dialogs start there too.
    if (!QDir(m_workDir).exists()) m_workDir = QDir::homePath();
    const QString path = QFileDialog::getOpenFileName(
        nullptr, QString(), m_workDir,
        QStringLiteral("*.bmp *.png *.jpg *.jpeg *.tif *.tiff *.fits"));
    // Cancelling the dialog gives an empty path, which is passed on as it is, so onShowImage must
    // accept a QFileInfo that names no file.
    onShowImage(QFileInfo(path));
}

void MainWindow::onSaveImage() {
    if (!m_curView) return;
    const QString name = m_curView->saveImage(false, m_withLayer);
    // An empty name leaves the tab and the save action as they are. So does a video view, whose
    // tab keeps its title and stays savable after an image is stored from it.
    if (name.isEmpty() || m_curView->type() == ViewVideo) return;
    m_tabWidget->setTabText(m_tabWidget->currentIndex(), name);
    m_actSave->setEnabled(false);
}

// Changes only the icon and the tool tip; onAutoCap does the starting and stopping on the camera.
void MainWindow::setTimeLapseLook(bool running) {
    m_actTimeLapse->setIcon(QIcon(running ? QStringLiteral(":/images/acstop.svg")
                                          : QStringLiteral(":/images/acstart.svg")));
    m_actTimeLapse->setToolTip(
        g_ml->value(running ? "ids_videostoptimelapse" : "ids_videostarttimelapse"));
}

void MainWindow::onAutoCap() {
    ZxCamera* camera = m_ctrlPanel->camera();
    // The camera's own state, not the look of the button, decides whether this click stops a
    // running capture or opens the dialog for a new one.
    if (camera && camera->isAutoCapture()) {
        // With m_capOem set, a stop leaves both the button's look and the counter untouched.
        if (!m_capOem) {
            setTimeLapseLook(false);
            m_autoCaptureDlg->savePanel()->resetCounter();
        }
        camera->enableAutoCapture(false);
        return;
    }
    m_autoCaptureDlg->setParams(m_saveParam);
    if (m_autoCaptureDlg->exec() != QDialog::Accepted) return;
    setTimeLapseLook(true);
    // Stored before the camera is switched on, so that code reading m_saveParam in response to the
    // start finds the accepted values.
    m_saveParam = m_autoCaptureDlg->savePanel()->getParams();
    if (camera) camera->enableAutoCapture(true);
}

void MainWindow::onSetting() {
    // Each page is loaded from a member before the dialog runs and read back into it only on
    // acceptance. A new setting needs both halves: without the first the page shows old values,
    // without the second the edit is lost.
    m_setDlg->setParams(m_saveParam);
    m_setDlg->langPanel()->setLanguage(m_lang);
    m_setDlg->optionPanel()->setStates(m_measureStates);
    m_setDlg->shapeSetPanel()->setProps(m_shapeProps);
    m_setDlg->calibPanel()->setCalibrations(m_calibrations);
    if (m_setDlg->exec() != QDialog::Accepted) return;
    m_saveParam = m_setDlg->savePanel()->getParams();
    m_lang = m_setDlg->langPanel()->getLanguage();
    m_measureStates = m_setDlg->optionPanel()->getStates();
    m_shapeProps = m_setDlg->shapeSetPanel()->props();
    m_calibrations = m_setDlg->calibPanel()->calibrations();
    // The measurement states and the calibrations are also handed to widgets outside the dialog;
    // the other three values are only stored here.
    m_measureInfo->setShapeItemStates(m_measureStates);
    m_measureBar->addCalibrations(m_calibrations);
}

void MainWindow::onScaleBarClicked() {
    ZxMeasureManager* manager = m_curView ? m_curView->getMManager() : nullptr;
    if (!manager) return;
    manager->setMeasureMode(ModeSelect);
    ZxScaleBarDlg dialog(getResolution() != 0, getCurCalibration().unit, this);
    // A length of zero or less counts as a cancelled dialog, so the existing scale bar is kept.
    if (dialog.exec() != QDialog::Accepted || dialog.getLength() <= 0) return;
    manager->setScaleBar(dialog.getLength(), dialog.getUnit());
}

void MainWindow::onTriggerCounterReset() {
    m_ctrlPanel->resetTriggerCounter();
}

void MainWindow::onOpenTriggerOptionDlg() {
    m_triggerOptionDlg->setTriggerShowMode(m_triggerShowMode);
    m_triggerOptionDlg->setParams(m_saveParam);
    const ZxCamera* camera = m_ctrlPanel->camera();
    // Without a camera, or with one that reports no lines, the dialog is told that IO is not
    // supported.
    m_triggerOptionDlg->setIOSupp(camera && camera->ioLineCount() > 0);
    m_triggerOptionDlg->setIOParam(m_ioParam);
    if (m_triggerOptionDlg->exec() != QDialog::Accepted) return;
    m_triggerShowMode = m_triggerOptionDlg->triggerShowMode();
    m_saveParam = m_triggerOptionDlg->getParams();
    m_ioParam = m_triggerOptionDlg->ioParam();
    // Of the three accepted values only the IO parameters are passed on to the control panel here.
    m_ctrlPanel->setIOControlParams(m_ioParam);
}
