#include "shell/dock_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QVBoxLayout>

#include "panels/hist_panel.h"
#include "panels/panel.h"

ZxDockBar::ZxDockBar(QWidget* parent)
    : QToolBar(parent),
      m_group(new QActionGroup(this)),
      m_popup(new QWidget(parent)),
      m_popupLayout(new QVBoxLayout(m_popup)) {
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
    m_group->setExclusive(true);
    connect(m_group, &QActionGroup::triggered, this, &ZxDockBar::onActionTriggered);
    m_popupLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_popupLayout->setContentsMargins(1, 1, 1, 1);
    // The popup stands over the view: it paints the window's background so
    // the panel reads as it does in the dock.
    m_popup->setAutoFillBackground(true);
    m_popup->hide();
}

QList<QAction*> ZxDockBar::panelActions() const {
    return m_group->actions();
}

void ZxDockBar::addItem(ZxPanel* panel) {
    QIcon icon;
    icon.addFile(panel->iconFile(), QSize(), QIcon::Normal, QIcon::Off);
    auto* action = new QAction(icon, panel->title(), m_group);
    action->setCheckable(true);
    action->setChecked(false);
    m_panels.append(panel);
    insertAction(m_marker, action);
}

void ZxDockBar::resetBar() {
    m_popup->hide();
    for (QAction* action : m_group->actions()) {
        m_group->removeAction(action);
        removeAction(action);
        delete action;
    }
    m_panels.clear();
    m_shown = nullptr;
}

void ZxDockBar::onActionTriggered(QAction* action) {
    const int index = m_group->actions().indexOf(action);
    if (index < 0 || index >= m_panels.size()) return;
    ZxPanel* chosen = m_panels[index];
    for (ZxPanel* panel : m_panels) panel->hide();
    action->setChecked(false);
    m_popup->hide();
    if (chosen != m_shown) {
        action->setChecked(true);
        m_popup->show();
        m_popupLayout->addWidget(chosen);
        chosen->show();
        placePopup(action);
        m_popup->raise();
        m_shown = chosen;
    } else {
        // A second click on the shown panel's button closes its popup.
        m_shown = nullptr;
    }
    if (auto* histogram = qobject_cast<ZxHistPanel*>(chosen)) histogram->announceStatus();
}

void ZxDockBar::placePopup(QAction* action) {
    m_popupLayout->activate();
    const int popupHeight = m_popup->sizeHint().height();
    QPoint at(width() + 2, actionGeometry(action).top());
    // A popup that would reach below the bar ends where the bar ends.
    if (at.y() + popupHeight > height()) at.setY(height() - popupHeight);
    m_popup->move(mapToParent(at));
}

void ZxDockBar::onHide() {
    for (QAction* action : m_group->actions()) action->setChecked(false);
    // The popup goes with the bar: the shown panel returns to the dock.
    m_popup->hide();
    hide();
    m_shown = nullptr;
    emit sideBarHidden(false);
}
