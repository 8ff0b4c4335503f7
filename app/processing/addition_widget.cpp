/*
 * Shows frames stretched to the widget and turns a drag into corner signals. present copies the
 * caller's frame into m_image and asks for a repaint, which draws from that copy. Mouse moves
 * update m_pos, and release reports it; the widget never moves itself.
 */
#include "processing/addition_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace {

const QColor kBackground(171, 171, 171);

struct CornerRegion {
    ePOS corner;
    QRect region;
};

}  // namespace

ZxAdditionWidget::ZxAdditionWidget(QWidget* parent, ePOS pos) : QWidget(parent), m_pos(pos) {
    // Registered so that ePOS can travel through queued signal connections.
    qRegisterMetaType<ePOS>("ePOS");
}

void ZxAdditionWidget::initSize(int w, int h) {
    m_image = QImage(w, h, QImage::Format_RGB888);
    m_image.fill(kBackground);
    // Stored even when the image could not be made, so a failing size is not tried again on each
    // frame.
    m_size = QSize(w, h);
}

void ZxAdditionWidget::present(void* data, int w, int h) {
    if (QSize(w, h) != m_size) initSize(w, h);
    // A size the image cannot be made for shows nothing.
    if (!data || m_image.isNull()) return;
    // The source must hold h full padded rows: at width 5, a row is 15 bytes padded to 16.
    std::memcpy(m_image.bits(), data, size_t(h) * size_t(m_image.bytesPerLine()));
    update();
}

void ZxAdditionWidget::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class handles the event.
        QPainter painter(this);
        painter.drawImage(QRect(0, 0, width(), height()), m_image);
    }
    QWidget::paintEvent(event);
}

void ZxAdditionWidget::enterEvent(QEvent* event) {
    setCursor(Qt::OpenHandCursor);
    QWidget::enterEvent(event);
}

void ZxAdditionWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setCursor(Qt::ClosedHandCursor);
}

// Without mouse tracking, moves arrive only while a button is held. In an 800 by 600 parent, a 200
// by 150 widget has its bottom-right region at x 600 to 799 and y 450 to 599.
void ZxAdditionWidget::mouseMoveEvent(QMouseEvent* event) {
    const QWidget* parent = parentWidget();
    if (!parent) return;
    const QPoint at = mapToParent(event->pos());
    const int pw = parent->width();
    const int ph = parent->height();
    const int w = width();
    const int h = height();
    // In this order: where two regions overlap, the first wins.
    const CornerRegion regions[] = {
        {PosBottomLeft, QRect(QPoint(0, ph - h), QPoint(w - 1, ph - 1))},
        {PosTopLeft, QRect(QPoint(0, 0), QPoint(w - 1, h - 1))},
        {PosTopRight, QRect(QPoint(pw - w, 0), QPoint(pw - 1, h - 1))},
        {PosBottomRight, QRect(QPoint(pw - w, ph - h), QPoint(pw - 1, ph - 1))},
    };
    for (const CornerRegion& candidate : regions) {
        if (!candidate.region.contains(at)) continue;
        m_pos = candidate.corner;
        emit regionWillChange(candidate.region);
        return;
    }
    // Outside the corners nothing is chosen, so release emits no move.
    m_pos = PosNone;
}

void ZxAdditionWidget::mouseReleaseEvent(QMouseEvent* /*event*/) {
    setCursor(Qt::OpenHandCursor);
    if (m_pos != PosNone) emit regionDidChange(m_pos);
}
