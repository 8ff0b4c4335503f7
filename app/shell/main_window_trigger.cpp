// The main window's share in triggered and timed capture: the images a
// triggered camera sends, and the values timed capture asks for.
#include <QSpinBox>
#include <vector>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "files/fits.h"
#include "panels/capture/auto_capture_dlg.h"
#include "panels/capture/capture_panel.h"
#include "panels/capture/save_panel.h"
#include "panels/capture/trigger_option_dlg.h"
#include "shell/main_window.h"
#include "shell/status_bar_item.h"
#include "shell/tab_widget.h"
#include "views/image_view.h"
#include "views/video_view.h"

namespace {

// The image's pixels as packed rows of three 8-bit samples.
std::vector<uchar> packedRgb(const QImage& rgb) {
    const size_t row = size_t(rgb.width()) * 3;
    std::vector<uchar> packed(row * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + row, packed.begin() + row * y);
    return packed;
}

bool writeTriggerImage(const QString& path, const QImage& image) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot + 1);
    if (extension == QLatin1String("fits")) {
        // The writer takes rows without the filler bytes an image keeps.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        const std::vector<uchar> packed = packedRgb(rgb);
        return CFits::io().write(path.toUtf8().constData(), rgb.width(), rgb.height(),
                                 packed.data(), 3, 8);
    }
    return image.save(path, nullptr, 100);
}

}  // namespace

void MainWindow::onMultiTrigger(QImage image) {
    ZxCamera* camera = m_ctrlPanel->camera();
    // The text only: an item hidden for lack of text stays hidden.
    if (m_curView && m_curView->type() == ViewVideo)
        m_fpsItem->setText(camera ? camera->fpsInfo() : QString());
    switch (m_triggerShowMode) {
        case TriggerShowLive:
            if (auto* live = qobject_cast<ZxVideoView*>(videoView())) live->present(image);
            break;
        case TriggerShowNewTab: {
            boundTriggerTabs();
            ZxImageView* view = createImageView(true);
            addViewTab(view, QString(), image.width(), image.height(), 0, true);
            view->present(image);
            m_triggerTabs.append(view);
            break;
        }
        case TriggerShowSave:
            saveTriggerImage(image);
            break;
        default:
            break;
    }
}

void MainWindow::boundTriggerTabs() {
    m_triggerTabs.removeAll(nullptr);  // tabs the user closed
    if (m_triggerTabs.size() < m_triggerTabLimit) return;
    // A tab the user measured on is work of theirs: it stays.
    for (int i = 0; i < m_triggerTabs.size(); ++i) {
        ZxView* view = m_triggerTabs[i];
        if (view->hasMeasurements()) continue;
        m_triggerTabs.removeAt(i);
        m_tabWidget->discardView(view);
        return;
    }
}

void MainWindow::saveTriggerImage(const QImage& image) {
    const QString path = m_triggerOptionDlg->savePanel()->getFileName(false);
    if (path.isEmpty()) {
        handleWarning(WarningMakePath);
        return;
    }
    // The image is dropped either way; a failure is told, as a failed view
    // save is.
    if (!writeTriggerImage(path, image)) showSaveFailure(path);
}

QString MainWindow::getCaptureName() {
    if (m_capOem) return getSaveFileName(false);
    return m_autoCaptureDlg->savePanel()->getFileName(false);
}

int MainWindow::getCaptureNum() const {
    if (m_capOem) return m_ctrlPanel->curCapturePanel()->getCapNum();
    const QSpinBox* number = m_autoCaptureDlg->numberBox();
    return number->isEnabled() ? number->value() : 0;
}

double MainWindow::getCaptureTime() const {
    if (m_capOem) return m_ctrlPanel->curCapturePanel()->getCapTime();
    const QSpinBox* interval = m_autoCaptureDlg->intervalBox();
    return interval->isEnabled() ? interval->value() : 0;
}

int MainWindow::getCaptureTotalTime() const {
    return m_capOem ? m_ctrlPanel->curCapturePanel()->getCapTotalTime() : -1;
}

int MainWindow::getCaptureCompTime() const {
    return m_capOem ? m_ctrlPanel->curCapturePanel()->getLightCompTime() : -1;
}
