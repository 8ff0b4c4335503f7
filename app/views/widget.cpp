/*
 * Holds the image with its zoom and offset, maps widget positions to image pixels, and ties a
 * measurement manager to the widget through its messages and undo keys. Saving works on a copy of
 * the image, writes it to a temporary file and renames that over the target; only then does the
 * copy become the shown image. The bounds used for mapping are static members of ZxShape shared by
 * all widgets, so resetMManager has to run for a widget before its positions are mapped.
 */
#include "views/widget.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QTemporaryFile>
#include <QUndoStack>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/build_constants.h"
#include "common/window_host.h"
#include "files/fits.h"
#include "measure/exiv2_manager.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"

namespace {

// The text after the last "." of a path, or the whole path without one.
QString suffixOf(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

// Writes the image through a temporary file beside `path` that replaces it
// only once it is complete (with its layer, when `addLayer` is given), so a
// save that fails leaves an existing file as it was.
bool writeImageFile(const QString& path, const QImage& image, const QString& suffix,
                    const std::function<bool(const QString&)>& addLayer) {
    // A path without a usable extension ends up here: "/data/shot" has no dot and comes back
    // whole, and "/data.d/shot" yields "d/shot". Both contain a slash.
    if (suffix.isEmpty() || suffix.contains(QLatin1Char('/'))) return false;  // no format
    const QFileInfo target(path);
    // Placed in the target's own folder because a rename cannot cross file systems. The real
    // suffix stays at the end, so code that goes by the name still sees the right format.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") +
                             target.completeBaseName() + QStringLiteral("-XXXXXX.") + suffix);
    if (!temporary.open()) return false;
    if (!image.save(&temporary, suffix.toLatin1().constData(), 100)) return false;
    // Closing flushes the data before addLayer opens the file by its name.
    temporary.close();
    if (addLayer && !addLayer(temporary.fileName())) return false;
    // Temporary files are created for the owner alone, so the rename would otherwise change who
    // can read the file: an existing target keeps its permissions, a new one becomes readable by
    // all.
    const QFileDevice::Permissions permissions =
        target.exists() ? QFile::permissions(path)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(temporary.fileName(), permissions);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        return false;
    }
    // Up to here each early return lets the destructor delete the temporary file; after the rename
    // it has become the target.
    temporary.setAutoRemove(false);
    return true;
}

double viewResolution(const ZxMeasureManager& manager) {
    return g_mw ? g_mw->getResolution() : manager.resolution();
}

}  // namespace

ZxWidget::ZxWidget(QWidget* parent)
    : QWidget(parent), m_manager(std::make_unique<ZxMeasureManager>()) {
    // Move events are wanted without a pressed button too.
    setMouseTracking(true);
    setAutoFillBackground(false);
    connect(m_manager.get(), &ZxMeasureManager::postMeasureMsg, this, &ZxWidget::onRecvMeasureMsg);
    connect(m_manager.get(), &ZxMeasureManager::postProfileMsg, this, &ZxWidget::onRecvProfileMsg);
    // The manager's own undo and redo: a shape being drawn goes first.
    QUndoStack* stack = m_manager->undoStack();
    auto* undo = new QAction(this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The stack signals only changes, so the state at the start has to be read once.
    undo->setEnabled(stack->canUndo());
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(undo, &QAction::triggered, m_manager.get(), &ZxMeasureManager::undo);
    auto* redo = new QAction(this);
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redo->setEnabled(stack->canRedo());
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(redo, &QAction::triggered, m_manager.get(), &ZxMeasureManager::redo);
    // A shortcut works only after its action has been added to a widget.
    addAction(undo);
    addAction(redo);
}

ZxWidget::~ZxWidget() = default;

void ZxWidget::resetMManager() {
    // The shared bounds are floating point, so they are rounded before the comparison with the
    // whole canvas size.
    if (std::lround(ZxShape::m_fW) != m_canvasSize.width() ||
        std::lround(ZxShape::m_fH) != m_canvasSize.height()) {
        ZxShape::m_fW = m_canvasSize.width();
        ZxShape::m_fH = m_canvasSize.height();
    }
}

QPointF ZxWidget::centerToImageCrood() const {
    return QPointF(m_center + m_offset);
}

QPoint ZxWidget::widgetCentre() const {
    // A width of 801 gives 400, and 800 gives 399.5, taken down to 399. Mapping has to use the
    // same centre as painting, or positions shift by a pixel.
    return QPoint(static_cast<int>(std::floor((width() - 1) / 2.0)),
                  static_cast<int>(std::floor((height() - 1) / 2.0)));
}

QPointF ZxWidget::wholePixels(const QPointF& p) {
    return QPointF(std::round(p.x()), std::round(p.y()));
}

QPointF ZxWidget::mapToImageCoord(const QPointF& p) const {
    const QPoint centre = widgetCentre();
    // The distance from the widget's centre, divided by the scale, is added to the image point
    // shown there: with centre 400, scale 2, image centre 1000 and offset 50, the position 500
    // maps to 1050 + 50 = 1100.
    double x = m_center.x() + m_offset.x() + (p.x() - centre.x()) / m_scale;
    double y = m_center.y() + m_offset.y() + (p.y() - centre.y()) / m_scale;
    x = std::min(std::max(x, 0.0), ZxShape::m_fW);
    y = std::min(std::max(y, 0.0), ZxShape::m_fH);
    return QPointF(std::round(x), std::round(y));
}

bool ZxWidget::saveFits(const QString& path) const {
    if (m_image.isNull()) return false;
    // The writer takes packed rows of three 8-bit samples.
    const QImage rgb = m_image.convertToFormat(QImage::Format_RGB888);
    // Scan lines of a QImage are padded to four bytes, so a width of 5 has 15 bytes of samples in
    // a line of 16; copying row by row drops the padding.
    const size_t row = size_t(rgb.width()) * 3;
    std::vector<uchar> packed(row * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        std::copy(rgb.constScanLine(y), rgb.constScanLine(y) + row, packed.begin() + row * y);
    }
    return CFits::io().write(path.toUtf8().constData(), rgb.width(), rgb.height(), packed.data(), 3,
                             8);
}

bool ZxWidget::saveImage(const QString& path, const bool& withLayer) {
    const QString suffix = suffixOf(path);
    // This road leaves before the watermark and the shapes are dealt with and changes nothing in
    // the widget.
    if (suffix == QLatin1String("fits")) return saveFits(path);
    // A shape still being drawn is neither stored nor burnt.
    m_manager->cancelDrawing();
    ZxExiv2Manager* metadata = ZxExiv2Manager::sharedInstance();
    // Watermark and shapes go into a copy, so that a failed save leaves the shown image untouched.
    QImage saved = m_image.copy();
    metadata->burnWatermark(m_watermark, saved);
    if (withLayer) {
        const double resolution = viewResolution(*m_manager);
        const auto& shapes = m_manager->getShapeListRef();
        const bool written = writeImageFile(path, saved, suffix, [&](const QString& file) {
            return metadata->save(file, resolution, shapes);
        });
        if (!written) return false;
        // The shown image now carries the watermark, while the shapes stay live because they were
        // stored as a layer and not drawn into the pixels.
        m_image = saved;
        m_manager->undoStack()->clear();
        update();
        return true;
    }
    // Shapes that could not be burnt stay live rather than be lost.
    if (!metadata->burn(m_manager->getShapeListRef(), saved)) return false;
    if (!writeImageFile(path, saved, suffix, nullptr)) return false;
    m_image = saved;
    // The shapes are now part of the pixels, so the manager is reset; this waits for the written
    // file, since a failure must keep them.
    m_manager->reSetMMager();
    update();
    return true;
}

void ZxWidget::onRecvMeasureMsg(eMMsg msg, int v1, int v2) {
    switch (msg) {
        case MsgNone:
            return;
        case MsgUpdate:
        case MsgCurrentChanged:
            update();
            emit postCustomMsg(msg, v1);
            return;
        case MsgCursor:
            applyCursorMessage(v1, v2);
            return;
        default:
            emit postCustomMsg(msg, v1);
            return;
    }
}

void ZxWidget::applyCursorMessage(int v1, int v2) {
    if (v1 == 2) {
        // Here v2 is a Qt cursor shape, checked against the enum's range before the cast.
        if (v2 >= 0 && v2 <= Qt::LastCursor) setCursor(static_cast<Qt::CursorShape>(v2));
        return;
    }
    // With v1 equal to 1, v2 is one of the codes below; other values leave the cursor as it is.
    if (v1 != 1) return;
    switch (v2) {
        case 3:
            setCursor(Qt::ArrowCursor);
            break;
        case 4:
            setCursor(QCursor(QPixmap(QStringLiteral(":/images/dragMoveCursor.png")), 12, 10));
            break;
        case 5:
            // Without a given hot spot Qt takes the centre of the pixmap.
            setCursor(QCursor(QPixmap(QStringLiteral(":/images/labelMoveCursor.png"))));
            break;
        default:
            break;
    }
}

void ZxWidget::onRecvProfileMsg(QPointF /*startPt*/, QPointF /*endPt*/) {}
