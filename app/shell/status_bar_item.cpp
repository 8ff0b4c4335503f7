/*
 * A label that hides itself while its text is empty, repaints at once when the text changes, and
 * turns a double click into a signal.
 */
#include "shell/status_bar_item.h"

ZxStatusBarItem::ZxStatusBarItem(QString text, QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setContent(text);
}

void ZxStatusBarItem::setContent(const QString& text) {
    setVisible(!text.isEmpty());
    setText(text);
    repaint();
}

void ZxStatusBarItem::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit itemDoubleClicked();
}
