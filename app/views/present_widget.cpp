/*
 * Paints an image with its region rectangles, measurements and watermark, and shares mouse input
 * between the rectangles and the measurement manager. setInitSize() fixes the canvas; raw frames
 * must match it, while a QImage of another size resets it. Rectangles exist only in a live widget,
 * so code that touches them checks m_live first. Moving the mouse finds the rectangle under the
 * pointer, a press starts its drag and a release ends it; without such a rectangle, presses and
 * moves go to the manager.
 */
#include "views/present_widget.h"

#include <QFont>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "common/build_constants.h"
#include "common/map_loader.h"
#include "measure/measure_manager.h"
#include "measure/shapes/shape.h"
#include "views/aux_rect.h"

namespace {

const QColor kBackground(171, 171, 171);
constexpr double kSameScale = 1e-6;

QString text(const char* id) {
    // Without the text map the name is simply empty.
    return g_ml ? g_ml->value(id) : QString();
}

}  // namespace

ZxPresentWidget::ZxPresentWidget(bool live, QWidget* parent) : ZxWidget(parent), m_live(live) {
    // Registration lets the type travel as an argument of queued signals.
    qRegisterMetaType<eAuxRectType>("eAuxRectType");
    if (!live) return;
    m_wbRect =
        std::make_unique<ZxAuxRect>(text("ids_whitebalance"), Qt::red, AuxRectWhiteBalance, this);
    m_aeRect = std::make_unique<ZxAuxRect>(text("ids_autoe"), Qt::green, AuxRectExposure, this);
    for (ZxAuxRect* rect : {m_wbRect.get(), m_aeRect.get()}) {
        connect(rect, &ZxAuxRect::sizeChanged, this, &ZxPresentWidget::auxRectChanged);
        connect(rect, &ZxAuxRect::sizeChangedFini, this, &ZxPresentWidget::auxRectChangedFini);
    }
}

ZxPresentWidget::~ZxPresentWidget() = default;

void ZxPresentWidget::setScale(const double& scale) {
    // Skips the repaint when the scale has not really changed.
    if (std::fabs(m_scale - scale) <= kSameScale) return;
    m_scale = scale;
    if (m_live) ZxAuxRect::m_fScale = scale;
    update();
}

void ZxPresentWidget::setInitSize(int w, int h) {
    m_image = QImage(w, h, QImage::Format_RGB888);
    m_image.fill(kBackground);
    m_canvasSize = QSize(w, h);
    // QRect::center() rounds down: 640 x 480 gives (319, 239). Painting uses this point as the
    // origin.
    m_center = QRect(0, 0, w, h).center();
    m_offset = QPoint(0, 0);
    ZxShape::m_fW = w;
    ZxShape::m_fH = h;
    // Only the live frame sets the drag limits; sizing a still image must not change them.
    if (m_live) {
        ZxAuxRect::m_iMaxW = w;
        ZxAuxRect::m_iMaxH = h;
    }
}

// Offsets are image pixels from the image centre; (0, 0) shows the centre in the middle of the
// widget.
void ZxPresentWidget::setXOffset(int x) {
    m_offset.setX(x);
    update();
}

void ZxPresentWidget::setYOffset(int y) {
    m_offset.setY(y);
    update();
}

void ZxPresentWidget::present(const QImage& image) {
    // A new size also resets the offset, while an image of the same size keeps the current pan.
    if (image.size() != m_canvasSize) setInitSize(image.width(), image.height());
    m_image = image.copy();
    update();
}

void ZxPresentWidget::present(const void* data, int w, int h) {
    // A frame of another size is dropped, so setInitSize() has to come before the first frame and
    // after each size change.
    if (!data || QSize(w, h) != m_canvasSize) return;
    // The frame's rows are 24-bit; an image of another format (one presented
    // as a QImage) takes a 24-bit buffer of the same size once.
    if (m_image.format() != QImage::Format_RGB888) m_image = QImage(w, h, QImage::Format_RGB888);
    // QImage pads its rows to four bytes and the copy takes whole rows, so the data needs the same
    // padding: 641 pixels are 1923 bytes in a row of 1924.
    std::memcpy(m_image.bits(), data, size_t(h) * size_t(m_image.bytesPerLine()));
    update();
}

ZxAuxRect* ZxPresentWidget::auxRect(eAuxRectType type) const {
    if (!m_live) return nullptr;
    if (type == AuxRectExposure) return m_aeRect.get();
    if (type == AuxRectWhiteBalance) return m_wbRect.get();
    return nullptr;
}

// Writes the rectangle directly: the drag limits are not applied and no change signal goes out, so
// a caller that reacts to auxRectChanged is not called back.
void ZxPresentWidget::setAuxRect(eAuxRectType type, const QRect& rect) {
    if (!m_live) return;
    if (ZxAuxRect* target = auxRect(type)) target->m_rect = rect;
    update();
}

void ZxPresentWidget::hideAuxRect(eAuxRectType type, const bool& hide) {
    if (!m_live) return;
    if (ZxAuxRect* target = auxRect(type)) target->m_hidden = hide;
    update();
}

QRgb ZxPresentWidget::getImageValue(int x, int y) const {
    // Points outside the image read as opaque black, which matters for handles that reach the
    // frame's edge.
    if (m_image.isNull() || !m_image.valid(x, y)) return qRgba(0, 0, 0, 255);
    return m_image.pixel(x, y);
}

void ZxPresentWidget::setWatermark(const QString& text) {
    m_watermark = text;
    update();
}

ZxAuxRect* ZxPresentWidget::getFocusedAuxRect(const QPointF& p) const {
    if (!m_live) return nullptr;
    // hasFocus() also arms the part to be dragged, so this is more than a query. The white-balance
    // rectangle is asked first and wins where the two overlap.
    if (m_wbRect->hasFocus(p)) return m_wbRect.get();
    if (m_aeRect->hasFocus(p)) return m_aeRect.get();
    return nullptr;
}

void ZxPresentWidget::updateCursor(ePOS pos) {
    switch (pos) {
        case PosInside:
            setCursor(Qt::SizeAllCursor);
            break;
        case PosTop:
        case PosBottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case PosLeft:
        case PosRight:
            setCursor(Qt::SizeHorCursor);
            break;
        case PosTopRight:
        case PosBottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case PosTopLeft:
        case PosBottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
    }
}

bool ZxPresentWidget::managerIsPlacingPoints() const {
    return m_manager->m_createState == 1;
}

QPointF ZxPresentWidget::imagePoint(const QMouseEvent* event) const {
    return mapToImageCoord(wholePixels(event->localPos()));
}

void ZxPresentWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF p = imagePoint(event);
    // While points are being placed the manager gets the event alone, so a rectangle under the
    // pointer cannot take the click.
    if (managerIsPlacingPoints()) {
        m_manager->mousePress(event, p);
        return;
    }
    if (m_live && event->button() == Qt::LeftButton) {
        // A drag starts only on a rectangle found earlier, usually by the hover in
        // mouseMoveEvent(). A press that has to look one up just remembers it.
        if (m_curAuxRect) {
            m_curAuxRect->mousePress(p);
            m_dragging = true;
            update();
            // Leaves no shape current while the region is being dragged.
            m_manager->setMeasureMode(ModeSelect);
            m_manager->setCurShape(nullptr);
        } else {
            m_curAuxRect = getFocusedAuxRect(p);
        }
    }
    if (!m_curAuxRect) m_manager->mousePress(event, p);
    QWidget::mousePressEvent(event);
}

void ZxPresentWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = imagePoint(event);
    if (managerIsPlacingPoints()) {
        m_manager->mouseMove(p);
        return;
    }
    if (m_dragging) {
        // The rectangle stays fixed during the drag, so crossing the other one does not switch to
        // it.
        if (m_curAuxRect) {
            m_curAuxRect->mouseMove(p);
            update();
        } else {
            m_curAuxRect = getFocusedAuxRect(p);
        }
    } else if (m_live) {
        // Looked up again on each move, so leaving the rectangle clears it and the manager gets
        // the moves again.
        m_curAuxRect = getFocusedAuxRect(p);
        if (m_curAuxRect) updateCursor(m_curAuxRect->mouseHover(p));
    }
    if (!m_curAuxRect) m_manager->mouseMove(p);
    QWidget::mouseMoveEvent(event);
}

void ZxPresentWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF p = imagePoint(event);
    m_dragging = false;
    // Reports the final rectangle and disarms its part; the next move outside a drag arms it
    // again.
    if (m_live && m_curAuxRect) m_curAuxRect->mouseRelease();
    // The manager gets the release even after a rectangle drag.
    m_manager->mouseRelease(event, p);
    update();
    QWidget::mouseReleaseEvent(event);
}

void ZxPresentWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    m_manager->mouseDoubleClick(event, imagePoint(event));
}

void ZxPresentWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), kBackground);
    painter.save();
    // Together these steps map image point q, counted from the image centre, to widget centre +
    // scale * (q - offset). At scale 2 and offset (10, 0), the point (30, 0) appears 40 pixels
    // right of the middle.
    painter.translate(widgetCentre());
    painter.scale(m_scale, m_scale);
    painter.translate(-m_offset);
    painter.drawImage(QRect(-m_center.x(), -m_center.y(), m_image.width(), m_image.height()),
                      m_image);
    if (m_live) {
        // Painted before the clip below is set, so names and handles may reach beyond the image.
        m_wbRect->paint(painter, m_center);
        m_aeRect->paint(painter, m_center);
    }
    // The shape offset is static and shared between widgets, so it must be set before this
    // widget's shapes are painted.
    ZxShape::m_offset = -QPointF(m_center);
    // Limits measurements and watermark to the canvas: for 640 x 480 the clip runs from (-319,
    // -239) to (320, 240).
    painter.setClipRect(QRect(-m_center, QPoint(m_canvasSize.width() - 1 - m_center.x(),
                                                m_canvasSize.height() - 1 - m_center.y())),
                        Qt::ReplaceClip);
    m_manager->paint(painter);
    if (!m_watermark.isEmpty()) {
        QFont font = painter.font();
        font.setWeight(75);
        // Font size and inset are divided by the scale to stay constant on screen; at scale 0.5
        // the inset is 40 image pixels.
        font.setPointSizeF(10 / m_scale);
        painter.setFont(font);
        painter.setPen(Qt::green);
        const int inset = static_cast<int>(20 / m_scale);
        // The box spans from the image centre towards the lower right corner, and the alignment
        // pushes the text into that corner.
        painter.drawText(QRect(QPoint(0, 0), m_center - QPoint(inset, inset)),
                         Qt::AlignRight | Qt::AlignBottom, m_watermark);
    }
    painter.restore();
}
