// What the open camera produces and a few tool actions on it: snapshots,
// timed-capture frames, recordings, quick save, processing, watermark.
#include <QStatusBar>

#include "camera/base/camera.h"
#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/printf_text.h"
#include "common/window_host.h"
#include "files/image_files.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_manager.h"
#include "panels/capture/capture_panel.h"
#include "views/image_view.h"

// Opens the snapshot in a new image view. With a live view present it also takes over the
// watermark and either the drawn shapes or a rescaled calibration; without one, the current
// calibration is used as it stands.
void ZxCtrlPanel::onImageCaptured(QImage image) {
    if (!m_camera || !g_mw) return;
    ZxImageView* view = g_mw->createImageView(true);
    if (!view) return;
    double resolution = g_mw->curCalibrationResolution();
    if (ZxView* live = g_mw->videoView()) {
        const long long preview = m_camera->curParams.previewRes.value;
        const long long snap = m_camera->curParams.snapRes.value;
        if (preview == snap) {
            // The snapshot has the preview's size: the shapes fit it as drawn.
            ZxMeasureManager* from = live->getMManager();
            if (from && view->getMManager()) {
                QList<ZxShape*> shapes;
                from->getShapeList(shapes);
                view->getMManager()->addExifShapes(shapes);
            }
        } else {
            const double previewRatio = m_camera->getResolutionRatio(unsigned(preview));
            // The calibration is scaled by the ratio of the two sizes. With a resolution of 2.0, a
            // preview ratio of 0.5 and a snapshot ratio of 1.0 the result is 2.0 * 1.0 / 0.5 =
            // 4.0. A preview ratio of 0 gives 0.0 instead of a division by zero.
            resolution =
                previewRatio != 0.0
                    ? resolution * m_camera->getResolutionRatio(unsigned(snap)) / previewRatio
                    : 0.0;
        }
        view->setWatermark(live->getWatermark());
    }
    g_mw->addViewTab(view, QString(), image.width(), image.height(), resolution, false);
    view->present(image);
}

void ZxCtrlPanel::onImageAutoCaptured(QImage image) {
    // A null image carries no frame but marks the end of the series. The button is reset and the
    // signal sent only while the camera still reports a timed capture.
    if (image.isNull()) {
        if (m_camera && m_camera->isAutoCapture()) {
            m_capturePanel->setAutoCapStatus(false);
            emit autoCaptureFinished();
        }
        return;
    }
    if (!g_mw) return;
    const QString name = g_mw->getCaptureName();
    // With an empty name the frame goes no further, and neither the failure nor the drop counter
    // changes.
    if (name.isEmpty()) return;
    // The format follows the name ("fits" in any case goes to the FITS
    // writer with packed rows); the watermark is burnt into other types.
    ZxSaveJob job{name, std::move(image), QString()};
    // The live view is read here, on the GUI thread, and its watermark travels in the job, so
    // writeTimedCaptureImage needs no widget.
    if (!isFitsName(name))
        if (ZxView* live = liveViewIfCurrent()) job.watermark = live->getWatermark();
    // The GUI thread only hands over; what the queue cannot take is counted
    // and shown with the series' progress.
    if (!m_saveQueue->offer(std::move(job))) ++m_autoCapDropped;
}

// Burns the watermark into the job's own image before writing, since the file is made from that
// image. The result is that of writeImageFile.
bool ZxCtrlPanel::writeTimedCaptureImage(ZxSaveJob& job) {
    if (!isFitsName(job.path))
        ZxExiv2Manager::sharedInstance()->burnWatermark(job.watermark, job.image);
    return writeImageFile(job.path, job.image);
}

void ZxCtrlPanel::setSaveQueue(ZxSaveQueue::Writer writer, ZxSaveQueue::Limits limits) {
    // The old queue is destroyed before its replacement is built, so the two do not exist side by
    // side.
    m_saveQueue.reset();
    // The callback holds a pointer to this panel, so the queue must not outlive it. It only notes
    // the path under the mutex and leaves counting and messages to the panel's own methods.
    auto failed = [this](const QString& path) {
        {
            std::lock_guard<std::mutex> lock(m_failedSavesMutex);
            m_failedSaves.append(path);
        }
        // Emitted after the lock's scope has closed: onTimedSavesFailed takes the same mutex, and
        // a slot run directly from here would otherwise deadlock.
        emit timedSaveFailed();
    };
    m_saveQueue = std::make_unique<ZxSaveQueue>(std::move(writer), failed, limits);
}

void ZxCtrlPanel::onTimedSavesFailed() {
    QStringList paths;
    {
        std::lock_guard<std::mutex> lock(m_failedSavesMutex);
        // The swap empties the shared list in one step and keeps the lock short. One call may thus
        // report several failures, and a later call that finds the list empty does nothing.
        paths.swap(m_failedSaves);
    }
    for (const QString& path : paths) reportSaveFailure(path);
}

void ZxCtrlPanel::reportSaveFailure(const QString& path) {
    // Counted before the window is tested, so autoCapText shows the failure even when there is no
    // window for the message.
    ++m_autoCapFailures;
    // Not a message box: a series goes on, and a box per frame would stop it.
    if (g_mw)
        g_mw->showStatusMessage(
            formatTranslated(g_ml->value("ids_savefilefail2"), {QVariant(path)}));
}

QString ZxCtrlPanel::autoCapText() const {
    QString text = m_camera ? m_camera->autoCapInfo() : QString();
    // A null text, as without a camera, is returned without counts; an empty text that is not null
    // still gets them. With a text of "3/10", two failures and no drops, the result is "3/10; ",
    // the translated label and ": 2".
    if (text.isNull()) return text;
    const std::pair<const char*, int> counts[] = {{"ids_capfailed", m_autoCapFailures},
                                                  {"ids_capdropped", m_autoCapDropped}};
    for (const auto& [key, count] : counts)
        if (count > 0)
            text += QStringLiteral("; ") + g_ml->value(key) + QStringLiteral(": ") +
                    QString::number(count);
    return text;
}

void ZxCtrlPanel::onQuickSaveImage() {
    if (!m_camera || !g_mw) return;
    // While the camera is not processing, the save is left to the camera's quick-save switch.
    // Otherwise the picture is saved straight from the live view, and the text saveImage returns
    // goes to the status bar.
    if (!m_camera->isProcessing()) {
        m_camera->enableQuickSave(true);
        return;
    }
    if (ZxView* live = liveViewIfCurrent())
        g_mw->showStatusMessage(live->saveImage(true, g_mw->withLayer()));
}

void ZxCtrlPanel::onStartedRecVideo(int failed) {
    if (failed) {
        emit errorOccured(ErrorRecordStart);
        return;
    }
    m_capturePanel->setRecordState(true);
    // The preview resolution stays locked while recording; onStopedRecVideo unlocks it.
    m_capturePanel->enableUI(ZxCapturePanel::UiPreviewRes, false);
}

void ZxCtrlPanel::onStopedRecVideo(int failed, QString text) {
    // The controls are restored before the result is looked at, so a recording that ended with an
    // error does not leave the preview resolution locked.
    m_capturePanel->setRecordState(false);
    m_capturePanel->enableUI(ZxCapturePanel::UiPreviewRes, true);
    if (failed) {
        emit errorOccured(ErrorRecordEnded);
        return;
    }
    if (g_mw) g_mw->showStatusMessage(text);
}

void ZxCtrlPanel::onStartCapture(bool start) {
    if (!m_camera || !g_mw) return;
    g_mw->setCapOem(start);
    const int compensation = m_capturePanel->getLightCompTime();
    // The light status is false only when a series starts with a compensation time above 0.
    // Starting with 0 gives true, starting with 200 gives false, and stopping gives true whatever
    // the time.
    m_camera->setLightStatus(!start || compensation <= 0);
    m_camera->enableAutoCapture(start);
}

void ZxCtrlPanel::onShowWatermark(const QString& text) {
    if (ZxView* live = liveViewIfCurrent()) live->setWatermark(text);
}

void ZxCtrlPanel::onProcess(eAdvMode mode) {
    if (m_camera) m_camera->doProcess(mode);
}
