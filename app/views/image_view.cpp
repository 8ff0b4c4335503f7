/*
 * Keeps a still image together with its file path and unsaved flag, which decide whether saving is
 * offered and where it goes. The pixels and the measurements live in the inherited present widget.
 * A successful saveWithFilePath() updates flag and path, so a later save starts from the new file.
 */
#include "views/image_view.h"

#include <QUndoStack>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/window_host.h"
#include "files/save_format.h"
#include "measure/measure_manager.h"
#include "views/present_widget.h"

QString resolutionInfo(double pixelsPerMetre) {
    // Zero or a negative value counts as uncalibrated.
    const QString value =
        pixelsPerMetre > 0 ? QString::number(pixelsPerMetre, 'f', 2) : QStringLiteral("NA");
    return g_ml->value("ids_res") + QStringLiteral(": ") + value + QLatin1Char(' ') +
           g_ml->value("IDD_CALIBRATE.pm");
}

ZxImageView::ZxImageView(bool unsaved, QWidget* parent)
    : ZxPresentView(false, parent), m_unsaved(unsaved) {}

// Raw frame data is ignored; a still view takes its picture as a QImage.
void ZxImageView::present(void* /*data*/, int /*w*/, int /*h*/) {}

void ZxImageView::present(const QImage& image) {
    m_presentWidget->present(image);
}

QString ZxImageView::getCanvResInfo() const {
    return resolutionInfo(getMManager()->resolution());
}

bool ZxImageView::saveEnabled() const {
    // An undoable measurement step makes even an image loaded from disk worth saving.
    return getMManager()->undoStack()->canUndo() || m_unsaved;
}

QImage ZxImageView::getCurImage() {
    // A deep copy, so the caller's image shares no pixels with the widget.
    return m_presentWidget->getImage().copy();
}

bool ZxImageView::supportMeasure() const {
    if (m_filePath.isEmpty()) return true;
    const int dot = m_filePath.lastIndexOf(QLatin1Char('.'));
    return m_filePath.mid(dot + 1) != QLatin1String("fits");
}

void ZxImageView::closeView(bool save) {
    // Without a main window to ask, the measurement layer is included.
    if (save) saveImage(false, g_mw ? g_mw->withLayer() : true);
}

QString ZxImageView::getSavePath() {
    QString unusedFilter;
    if (!m_filePath.isEmpty() && saveSupportFormat(m_filePath, unusedFilter)) return m_filePath;
    return ZxView::getSavePath();
}

bool ZxImageView::saveWithFilePath(const QString& path, const bool& withLayer) {
    // A failed write leaves flag and path as they were.
    if (!m_presentWidget->saveImage(path, withLayer)) return false;
    m_unsaved = false;
    m_filePath = path;
    return true;
}
