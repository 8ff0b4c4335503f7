#include "shell/dock_bar.h"

#include <QAction>
#include <QIcon>

ZxDockBar::ZxDockBar(QWidget* parent) : QToolBar(parent) {
    setStyleSheet(QStringLiteral(";"));
    setIconSize(QSize(20, 20));
    setFloatable(false);
    setMovable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
    setOrientation(Qt::Vertical);
    addAction(QIcon(QStringLiteral(":/images/show.png")), QString(), this, &ZxDockBar::onHide);
    addSeparator();
    // Panel actions are inserted before this marker.
    m_marker = addAction(QString());
    m_marker->setEnabled(false);
}

void ZxDockBar::resetBar() {}

void ZxDockBar::onHide() {
    hide();
    emit sideBarHidden(false);
}
