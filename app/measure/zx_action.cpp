/*
 * Builds either a plain action or one with a drop-down menu of exclusive sub-actions, which are
 * plain ZxActions themselves. A pick in the menu reaches onTriggered through the group; it copies
 * the picked type to the outer action and emits that action's own signal.
 */
#include "measure/zx_action.h"

#include <QActionGroup>
#include <QMenu>

#include "common/icon_proxy_style.h"

ZxAction::ZxAction(eActType type, QWidget* parent) : QAction(parent), m_actType(type) {}

ZxAction::ZxAction(eActType type, const QList<eActType>& subTypes, const QList<QIcon>& icons,
                   QWidget* parent)
    : QAction(parent),
      m_actType(type),
      m_style(std::make_unique<IconProxyStyle>()),
      m_menu(std::make_unique<QMenu>()),
      m_subGroup(new QActionGroup(this)) {
    m_menu->setStyle(m_style.get());
    m_subGroup->setExclusive(true);
    // Stops at the shorter list: three types with two icons give two sub-actions.
    for (int i = 0; i < subTypes.size() && i < icons.size(); ++i) {
        auto* sub = new ZxAction(subTypes[i], nullptr);
        sub->setParent(m_subGroup);
        sub->setCheckable(true);
        sub->setIcon(icons[i]);
        sub->setChecked(subTypes[i] == type);
        m_subGroup->addAction(sub);
    }
    m_menu->addActions(m_subGroup->actions());
    connect(m_subGroup, &QActionGroup::triggered, this, &ZxAction::onTriggered);
    setMenu(m_menu.get());
}

// The menu goes before its style.
ZxAction::~ZxAction() {
    // QAction refers to the menu without owning it, so it lets go before the reset deletes it.
    setMenu(nullptr);
    m_menu.reset();
}

QList<QAction*> ZxAction::subActions() const {
    return m_subGroup ? m_subGroup->actions() : QList<QAction*>();
}

void ZxAction::onTriggered(QAction* action) {
    // Stored before the emit, so a directly connected slot already reads the new type.
    if (auto* sub = qobject_cast<ZxAction*>(action)) m_actType = sub->m_actType;
    setChecked(true);
    emit triggered(false);
}
