#include "processing/stitch_widget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUndoStack>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "common/message_box.h"
#include "common/window_host.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"
#include "processing/stitch_engine.h"

namespace {

const QColor kBackground(171, 171, 171);
const QColor kBarGrey(98, 98, 98);
constexpr double kSameScale = 1e-6;
// A sharpness this close to its floor of 0.01 draws no bar.
constexpr double kSharpnessFloor = 0.01;
constexpr int kOutlineWidth = 6;
constexpr int kBarPenWidth = 4;
// One scroll-bar step is ten canvas pixels.
constexpr int kScrollStep = 10;

// The centre of an extent as the views take it: floor((n - 1) / 2).
int centreOf(int extent) {
    return static_cast<int>(std::floor((extent - 1) / 2.0));
}

QColor qualityColour(int quality) {
    switch (quality) {
        case 2:
            return QColor(255, 255, 0);
        case 3:
            return QColor(255, 0, 0);
        default:
            return QColor(0, 255, 0);
    }
}

QPen squarePen(const QColor& colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The left (or top) edge and the extent of the shown region on one axis:
// within the canvas, the whole canvas when it is narrower than the view.
void clampAxis(int& start, int& extent, int visible, int canvas) {
    if (canvas >= visible) {
        start = std::clamp(start, 0, canvas - visible);
        extent = visible;
    } else {
        start = 0;
        extent = canvas;
    }
}

QString text(const char* id) {
    return g_ml ? g_ml->value(id) : QString();
}

}  // namespace

ZxStitchWidget::ZxStitchWidget(QWidget* parent) : ZxWidget(parent), m_font(QApplication::font()) {
    m_font.setPixelSize(32);
}

void ZxStitchWidget::markChanged() {
    if (m_active)
        m_roiDirty = true;
    else
        update();
}

void ZxStitchWidget::setScale(const double& scale) {
    if (std::fabs(m_scale - scale) <= kSameScale) return;
    m_scale = scale;
    markChanged();
}

void ZxStitchWidget::setXOffset(int x) {
    m_offset.setX(x);
    markChanged();
}

void ZxStitchWidget::setYOffset(int y) {
    m_offset.setY(y);
    markChanged();
}

void ZxStitchWidget::setCanvas(int w, int h) {
    m_canvasSize = QSize(w, h);
    m_center = QPoint(centreOf(w), centreOf(h));
    ZxShape::m_fW = w;
    ZxShape::m_fH = h;
}

void ZxStitchWidget::setInitSize(int w, int h) {
    setCanvas(w, h);
    m_offset = m_active ? QPoint(m_frameSize.width() / 2 + m_framePos.x() - w / 2,
                                 m_frameSize.height() / 2 + m_framePos.y() - h / 2)
                        : QPoint(0, 0);
}

void ZxStitchWidget::setTrack(const bool& track) {
    m_track = track;
    if (m_active) m_roiDirty = true;
    emit trackModeChanged(track);
}

void ZxStitchWidget::setExpanding(bool expanding) {
    m_expanding = expanding;
    update();
}

void ZxStitchWidget::present(void* outData, int outW, int outH, int curW, int curH, int posX,
                             int posY, int quality, float sharpness, int bupdate, int bsize) {
    if (!outData || !m_processor) return;
    m_active = true;
    m_framePos = QPoint(posX, posY);
    m_frameSize = QSize(curW, curH);
    if (QSize(outW, outH) != m_canvasSize || bsize != 0) {
        setCanvas(outW, outH);
        m_offset = QPoint(posX + curW / 2 - outW / 2, posY + curH / 2 - outH / 2);
        emit canvasSizeChanged(m_scale);
    }
    m_frameColor = qualityColour(quality);
    m_sharpness = sharpness - kSharpnessFloor > kSameScale ? sharpness : 0.0f;
    // A frame without a size, or one at the canvas origin, places nothing.
    if ((curW != 0 || curH != 0) && (posX != 0 || posY != 0)) updateRoiImage(bupdate);
    update();
}

void ZxStitchWidget::updateRoiImage(int force) {
    if (force == 0 && !m_roiDirty && !m_track) return;
    m_roiDirty = false;
    calcRoiRect(m_framePos.x(), m_framePos.y(), m_frameSize.width(), m_frameSize.height());
    const int w = static_cast<int>(m_roi.width() * m_scale);
    const int h = static_cast<int>(m_roi.height() * m_scale);
    if (w <= 0 || h <= 0 || !m_roi.isValid() || !m_processor) {
        m_roiImage = QImage();
        return;
    }
    // The region image is reused while its size holds; the engine leaves it
    // untouched when it refuses the copy (while it enlarges its canvas).
    // Whatever was refused, the last region stays shown and the next result
    // tries again.
    const auto copyInto = [this, w, h](QImage& image) {
        return m_processor->getData(image.bits(), w, h, m_roi.left(), m_roi.top(), m_roi.width(),
                                    m_roi.height());
    };
    if (m_roiImage.size() == QSize(w, h)) {
        if (!copyInto(m_roiImage)) m_roiDirty = true;
        return;
    }
    QImage fresh(w, h, QImage::Format_RGB888);
    if (fresh.isNull() || !copyInto(fresh)) {
        m_roiDirty = true;
        return;
    }
    m_roiImage = std::move(fresh);
}

void ZxStitchWidget::calcRoiRect(const int& x, const int& y, const int& w, const int& h) {
    const int visibleW = static_cast<int>(width() / m_scale);
    const int visibleH = static_cast<int>(height() / m_scale);
    const int canvasW = m_canvasSize.width();
    const int canvasH = m_canvasSize.height();
    // Centred on the current frame in track mode, else on the canvas centre
    // moved by the offset.
    int left = m_track ? w / 2 + x - visibleW / 2 : canvasW / 2 + m_offset.x() - visibleW / 2;
    int top = m_track ? h / 2 + y - visibleH / 2 : canvasH / 2 + m_offset.y() - visibleH / 2;
    int extentW = 0;
    int extentH = 0;
    clampAxis(left, extentW, visibleW, canvasW);
    clampAxis(top, extentH, visibleH, canvasH);
    m_roi = QRect(QPoint(left, top), QPoint(left + extentW - 1, top + extentH - 1));
    if (!m_track) return;
    m_offset =
        QPoint((m_roi.left() + m_roi.right()) / 2, (m_roi.top() + m_roi.bottom()) / 2) - m_center;
    emit changeHorScrollValue(m_offset.x() / kScrollStep);
    emit changeVerScrollValue(m_offset.y() / kScrollStep);
}

void ZxStitchWidget::present(void* data, int w, int h) {
    if (!m_active || !m_roi.isValid() || !data || w <= 0 || h <= 0) return;
    if (m_frameImage.size() != QSize(w, h)) m_frameImage = QImage(w, h, QImage::Format_RGB888);
    if (m_frameImage.isNull()) return;
    std::memcpy(m_frameImage.bits(), data, size_t(h) * size_t(m_frameImage.bytesPerLine()));
    update();
}

void ZxStitchWidget::endStitch() {
    m_active = false;
    m_track = false;
    m_roiDirty = false;
    emit trackModeChanged(false);
    // The run's shapes and calibration line were drawn on a canvas that is
    // about to be cropped.
    m_manager->rmAllObjects();
    m_manager->undoStack()->clear();
    if (!m_processor) return;
    ZxStitchEngine* engine = m_processor;
    m_processor = nullptr;
    engine->stopProcess();
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    engine->getCropParams(x, y, w, h);
    if (w == 0 || h == 0) return;
    setCanvas(w, h);
    m_offset = QPoint(0, 0);
    m_image = QImage(w, h, QImage::Format_RGB888);
    // A panorama that cannot be held, or that the engine will not hand out,
    // is no result: an unfilled image would show memory as a picture.
    if (m_image.isNull() || !engine->getData(m_image.bits(), w, h, x, y, w, h)) {
        m_image = QImage();
        ZxMessageBox box(hostWindow(), text("ids_stitchfail"), MsgOk, MsgOk);
        box.display();
        update();
        return;
    }
    emit canvasSizeChanged(m_scale);
    update();
}

QPointF ZxStitchWidget::imagePoint(const QMouseEvent* event) const {
    return mapToImageCoord(wholePixels(event->localPos()));
}

void ZxStitchWidget::mousePressEvent(QMouseEvent* event) {
    m_manager->mousePress(event, imagePoint(event));
}

void ZxStitchWidget::mouseMoveEvent(QMouseEvent* event) {
    m_manager->mouseMove(imagePoint(event));
}

void ZxStitchWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_manager->mouseRelease(event, imagePoint(event));
    update();
}

void ZxStitchWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click the shapes use (a polygon finished, a text edited)
    // leaves the mode alone.
    if (m_manager->mouseDoubleClick(event, imagePoint(event))) return;
    m_track = !m_track;
    if (m_active) m_roiDirty = true;
    emit trackModeChanged(m_track);
}

void ZxStitchWidget::resizeEvent(QResizeEvent* event) {
    if (m_active) m_roiDirty = true;
    ZxWidget::resizeEvent(event);
}

void ZxStitchWidget::paintRegion(QPainter& painter) {
    if (m_roiImage.isNull()) return;
    painter.save();
    const QPoint centre = widgetCentre();
    painter.drawImage(centre - QPoint(centreOf(m_roiImage.width()), centreOf(m_roiImage.height())),
                      m_roiImage);
    painter.restore();
}

void ZxStitchWidget::paintFrame(QPainter& painter) {
    if (m_frameImage.isNull() || !m_roi.isValid()) return;
    painter.save();
    const int rx = (m_roi.left() + m_roi.right()) / 2;
    const int ry = (m_roi.top() + m_roi.bottom()) / 2;
    painter.translate(widgetCentre());
    painter.scale(m_scale, m_scale);
    // The frame's centre on the canvas, relative to the region's centre.
    painter.translate(m_framePos.x() + m_frameSize.width() / 2 - rx,
                      m_framePos.y() + m_frameSize.height() / 2 - ry);
    const int fw = m_frameImage.width();
    const int fh = m_frameImage.height();
    const int fx = centreOf(fw);
    const int fy = centreOf(fh);
    painter.drawImage(QPoint(-fx, -fy), m_frameImage);

    // The outline, 3 pixels outside the frame.
    painter.setPen(squarePen(m_frameColor, kOutlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(-fx - 3, -fy - 3), QPointF(fw - 1 - fx + 3, fh - 1 - fy + 3)));

    // The sharpness bar above the frame, full at 1.
    if (m_sharpness > FLT_EPSILON) {
        painter.setPen(squarePen(kBarGrey, kBarPenWidth));
        painter.drawRect(QRectF(QPointF(-fx - 2, -fy - 35), QPointF(fw - 1 - fx + 2, -fy - 12)));
        painter.setBrush(kBarGrey);
        const int filled = static_cast<int>((fw + 4) * m_sharpness);
        painter.drawRect(QRectF(QPointF(-fx - 2, -fy - 35), QPointF(-fx - 3 + filled, -fy - 12)));
    }

    // The note inside the frame, 10 pixels above its bottom edge.
    if (m_expanding) {
        painter.setPen(QColor(QStringLiteral("red")));
        QFont font = m_font;
        font.setPointSizeF(20 / m_scale);
        painter.setFont(font);
        const int line = QFontMetrics(font).height();
        painter.drawText(QRect(10 - fx, fh - fy - 10 - line, fw - 20, line),
                         text("ids_stitchexpand"));
    }
    painter.restore();
}

void ZxStitchWidget::paintResult(QPainter& painter) {
    painter.save();
    painter.translate(widgetCentre());
    painter.scale(m_scale, m_scale);
    painter.translate(-m_offset);
    if (!m_image.isNull()) painter.drawImage(-m_center, m_image);
    painter.restore();
}

void ZxStitchWidget::paintShapes(QPainter& painter) {
    painter.save();
    painter.translate(widgetCentre());
    painter.scale(m_scale, m_scale);
    painter.translate(-m_offset);
    ZxShape::m_offset = -QPointF(m_center);
    painter.setClipRect(QRect(-m_center, QPoint(m_canvasSize.width() - 1 - m_center.x(),
                                                m_canvasSize.height() - 1 - m_center.y())),
                        Qt::ReplaceClip);
    m_manager->paint(painter);
    painter.restore();
}

void ZxStitchWidget::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(event->rect(), kBackground);
        if (m_active) {
            paintRegion(painter);
            paintFrame(painter);
        } else {
            paintResult(painter);
        }
        paintShapes(painter);
    }
    ZxWidget::paintEvent(event);
}
