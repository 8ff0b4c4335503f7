/*
 * Makes a text label behave like a link by overriding its mouse events: type 0 ignores them, other
 * types change colour and cursor on entry and set them back on leaving.
 */
#include "panels/cam_list_label.h"

#include <QMouseEvent>

ZxLabel::ZxLabel(const QString& text, int type, int position, QWidget* parent)
    : QLabel(parent), m_type(type), m_position(position) {
    setText(text);
}

void ZxLabel::mousePressEvent(QMouseEvent* event) {
    // The press itself counts, without waiting for the release.
    if (m_type != 0 && event->button() == Qt::LeftButton) emit onCamClicked(m_position);
}

void ZxLabel::enterEvent(QEvent*) {
    if (m_type == 0) return;
    setStyleSheet("QLabel{color:rgb(0, 100, 255); text-decoration: underline}");
    setCursor(Qt::PointingHandCursor);
}

void ZxLabel::leaveEvent(QEvent*) {
    if (m_type == 0) return;
    setStyleSheet("color:rgb(38, 38, 38);");
    setCursor(Qt::ArrowCursor);
}
