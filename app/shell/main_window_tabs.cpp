// The main window's view tabs: making views and adding them as tabs,
// opening image files, following the current tab, the zoom box, the unsaved
// marker, the end of processing and the names of captures.
#include <QAction>
#include <QComboBox>
#include <QImageReader>
#include <QUndoStack>
#include <memory>
#include <new>

#include "camera/control/ctrl_panel.h"
#include "common/build_constants.h"
#include "common/map_loader.h"
#include "files/fits_image.h"
#include "files/small_tiff_reader.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_bar.h"
#include "measure/measure_info.h"
#include "measure/measure_manager.h"
#include "panels/capture/save_panel.h"
#include "processing/edf_view.h"
#include "processing/pro_view.h"
#include "processing/stitch_view.h"
#include "shell/main_window.h"
#include "shell/set_dlg.h"
#include "shell/tab_widget.h"
#include "views/image_view.h"
#include "views/video_view.h"

namespace {

// Keeps the view tabs, the current view and the toolbar in step. A new view reaches the tab widget
// through insertViewTab, which connects its signals and sets its size before adding it; addViewTab
// comes first where the title must be made or checked. onCurTabChanged sets m_curView, which the
// zoom, undo, histogram and processing code then acts on and which is null when there is no tab.
// Other views are found by scanning the tabs, where a widget that is not a view is passed over.
ZxView* viewAt(const ZxTabWidget* tabs, int index) {
    return qobject_cast<ZxView*>(tabs->widget(index));
}

bool isFitsName(const QFileInfo& file) {
    return file.suffix().compare(QLatin1String("fits"), Qt::CaseInsensitive) == 0;
}

// The image of a file: FITS through its reader, anything else through the
// toolkit's readers and then the TIFF fallback.
QImage readDocument(MainWindow& window, const QFileInfo& file) {
    const QString path = file.filePath();
    // A FITS file that cannot be read gives a null image at once; the other readers are not tried
    // on it.
    if (isFitsName(file)) return readFitsImage(path);
    QImage image = QImageReader(path).read();
    if (image.isNull()) image = window.loadTifImage(path);
    return image;
}

}  // namespace

ZxVideoView* MainWindow::createVideoView() {
    return new ZxVideoView(m_tabWidget);
}

ZxImageView* MainWindow::createImageView(bool unsavedCapture) {
    return new ZxImageView(unsavedCapture, m_tabWidget);
}

ZxEdfView* MainWindow::createEdfView(ePOS corner) {
    return new ZxEdfView(m_tabWidget, corner);
}

ZxStitchView* MainWindow::createStitchView() {
    return new ZxStitchView(m_tabWidget);
}

// Besides answering, this brings the matching tab to the front. It compares the whole tab text, so
// a title carrying the '*' marker does not match the bare name.
bool MainWindow::isViewExist(const QString& name) {
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (m_tabWidget->tabText(i) != name) continue;
        m_tabWidget->setCurrentIndex(i);
        return true;
    }
    return false;
}

// Unnamed views, EDF results and stitch results each have a counter, raised before use: with
// m_edfTabCount at 2, the next EDF title ends in 3. The kind is recognised by its translated text,
// so callers must pass exactly that text.
QString MainWindow::viewTabTitle(const QString& name) {
    if (name.isEmpty()) return QString::number(++m_imageTabCount);
    const QString edf = g_ml->value("ids_edf");
    if (name == edf) return edf + QString::number(++m_edfTabCount);
    const QString stitch = g_ml->value("ids_stitch");
    if (name == stitch) return stitch + QString::number(++m_stitchTabCount);
    return name;
}

void MainWindow::addViewTab(ZxView* view, QString name, int width, int height, double resolution,
                            bool makeCurrent) {
    // An EDF or stitch name is numbered only after this check, so the bare name does not match the
    // earlier numbered tabs and each result can get its own.
    if (!view || isViewExist(name)) return;
    insertViewTab(view, viewTabTitle(name), width, height, resolution, makeCurrent);
}

void MainWindow::insertViewTab(ZxView* view, const QString& title, int width, int height,
                               double resolution, bool makeCurrent) {
    // The view being left goes back to selecting, so no drawing mode stays active on it.
    if (ZxMeasureManager* manager = m_curView ? m_curView->getMManager() : nullptr)
        manager->setMeasureMode(ModeSelect);
    // Repainting is held back until the tab is complete; every path from here must reach the call
    // that turns it on again.
    setUpdatesEnabled(false);
    connect(view, &ZxView::customMeasureMsg, this, &MainWindow::onRecvCustomMsg);
    connect(view, &ZxView::profileMsg, this, &MainWindow::onRecvProMsg);
    connect(view, &ZxView::scaleIndexChanged, m_zoomBox, &QComboBox::setCurrentIndex);
    connect(view, &ZxView::close, m_ctrlPanel, &ZxCtrlPanel::closeView);
    connect(view, &ZxView::canvChanged, this, &MainWindow::updateStatusBar);
    connect(view, &ZxView::canUndoChanged, this, &MainWindow::onCanUndoChanged);
    const QString shown = view->saveEnabled() ? title + QLatin1Char('*') : title;
    // The size goes in before the tab does: a QTabWidget makes its first tab current by itself,
    // and onCurTabChanged fits a view that is not fitted yet.
    view->setInitSize(width, height);
    if (ZxMeasureManager* manager = view->getMManager()) {
        manager->setResolution(resolution);
        manager->updateAll();
    }
    const int index = m_tabWidget->addTab(view, shown);
    if (makeCurrent) m_tabWidget->setCurrentIndex(index);
    setUpdatesEnabled(true);
}

void MainWindow::onShowImage(QFileInfo file) {
    if (file.filePath().isEmpty()) return;
    // The same file is one document; another file of the same name is not.
    const QString absolute = file.absoluteFilePath();
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        auto* open = qobject_cast<ZxImageView*>(m_tabWidget->widget(i));
        // Captures without a file path cannot be the requested file and are skipped.
        if (!open || open->filePath().isEmpty()) continue;
        if (QFileInfo(open->filePath()).absoluteFilePath() != absolute) continue;
        m_tabWidget->setCurrentIndex(i);
        return;
    }
    const QImage image = readDocument(*this, file);
    // No view exists yet at this point, so an unreadable file leaves no empty tab behind.
    if (image.isNull()) return;
    ZxImageView* view = createImageView(false);
    view->setFilePath(file.filePath());
    double resolution = 0;
    const QList<ZxShape*> shapes =
        ZxExiv2Manager::sharedInstance()->load(file.filePath(), resolution);
    // Bypasses addViewTab, whose check by name would refuse a second file of the same name from
    // another folder. The resolution has to be loaded first, as it is handed to the measure
    // manager here.
    insertViewTab(view, file.fileName(), image.width(), image.height(), resolution, true);
    view->present(image);
    view->getMManager()->addExifShapes(shapes);
    // Only a file that was opened moves the working folder, which saveSettings stores.
    m_workDir = file.absolutePath();
}

QImage MainWindow::loadTifImage(const QString& path) {
    // The deleter closes the reader on each return below, and unique_ptr does not call it for a
    // null reader.
    std::unique_ptr<SmallTiffReaderState, decltype(&SmallTiffReader_close)> reader(
        SmallTiffReader_open(path.toUtf8().constData()), &SmallTiffReader_close);
    if (!reader || !SmallTiffReader_success(reader.get()) ||
        SmallTiffReader_countFrames(reader.get()) < 1)
        return QImage();
    // At most the file's size: the reader checks the strips against it.
    const uint64_t size = SmallTiffReader_getFrameDataSize(reader.get());
    // loadFromData takes its length as an int, so a larger size could not be passed on.
    if (size == 0 || size > uint64_t(std::numeric_limits<int>::max())) return QImage();
    // The size comes from the file, so a failed allocation gives null and a null image instead of
    // an exception.
    std::unique_ptr<uchar[]> buffer(new (std::nothrow) uchar[size]());
    if (!buffer || !SmallTiffReader_getFrameData(reader.get(), buffer.get(), size)) return QImage();
    QImage image;
    // The frame's bytes are decoded as a JPEG stream. If that fails the image stays null, which
    // onShowImage treats as unreadable.
    image.loadFromData(buffer.get(), static_cast<int>(size), "JPG");
    return image;
}

ZxView* MainWindow::videoView() const {
    for (int i = 0; i < m_tabWidget->count(); ++i)
        if (ZxView* view = viewAt(m_tabWidget, i); view && view->type() == ViewVideo) return view;
    return nullptr;
}

ZxView* MainWindow::processingView() const {
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        ZxView* view = viewAt(m_tabWidget, i);
        if (view && view->type() == ViewProcess && view->processing()) return view;
    }
    return nullptr;
}

void MainWindow::endProcessing() {
    ZxView* view = processingView();
    if (!view) return;
    view->setProcessing(false);
    // A result in a background tab needs only its flag cleared; onCurTabChanged sets Save and the
    // fit when the tab is next shown.
    if (view != m_curView) return;
    view->fitWindow();
    m_actSave->setEnabled(view->saveEnabled());
    updateStatusBar();
}

void MainWindow::onCurTabChanged(int index) {
    // With no tab left the index is -1, which gives a null view and leads to the branch that
    // disables everything.
    m_curView = viewAt(m_tabWidget, index);
    resetMeasureStatus();
    if (m_curView) {
        m_curView->resetMManager();
        if (m_zoomBox->count() <= 1) initZoomComboBox();
        m_zoomBox->setEnabled(true);
        // Fitting can change the scale, so it comes before the scale index is read for the zoom
        // box.
        if (!m_curView->fitted()) m_curView->fitWindow();
        m_zoomBox->setCurrentIndex(m_curView->getScaleIndex());
        // Save stays off while a result is still being processed; endProcessing enables it.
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

void MainWindow::initZoomComboBox() {
    m_zoomBox->clear();
    // Entries keep the order of g_zoom, so a box index is also a g_zoom index; a zoom of 50 shows
    // as "50%".
    for (int i = 0; i < g_zoomcnt; ++i) m_zoomBox->addItem(QStringLiteral("%1%").arg(g_zoom[i]));
}

void MainWindow::onCurZoomScaleIndexChanged(int index) {
    // A combo box reports -1 when it is cleared, as initZoomComboBox does.
    if (index < 0 || index >= g_zoomcnt || !m_curView) return;
    m_curView->updateScale(g_zoom[index]);
}

void MainWindow::onCanUndoChanged(bool canUndo) {
    // The marker and Save belong to the current tab: another view's undo
    // stack (one emptied as its tab closes) leaves them alone.
    if (sender() && sender() != m_curView) return;
    // A fresh capture and an unsaved result keep their marker and Save.
    const auto* image = qobject_cast<ZxImageView*>(m_curView);
    const auto* result = qobject_cast<ZxProView*>(m_curView);
    // A view opened from a file or an already saved result follows its undo stack. With no current
    // view both casts give null and nothing changes.
    const bool follows = (image && !image->unsaved()) || (result && result->saved());
    if (!follows) return;
    m_actSave->setEnabled(canUndo);
    m_tabWidget->setToSave(canUndo);
}

void MainWindow::onHistImageChanged(QImage& image) {
    if (auto* view = qobject_cast<ZxImageView*>(m_curView)) view->present(image);
}

QString MainWindow::getSaveFileName(bool video) {
    const QString name = m_setDlg->savePanel()->getFileName(video);
    // The warning is shown here, but the empty name is still returned, so callers must check for
    // it.
    if (name.isEmpty()) handleWarning(WarningMakePath);
    return name;
}
