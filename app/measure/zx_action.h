#pragma once
// One tool of the measurement tool bar. A plain tool stands for its type; a
// drop-down tool carries a menu of sub-tools and stands for the one picked
// last, re-reported when the button itself is clicked again.
#include <QAction>
#include <QIcon>
#include <QList>
#include <memory>

#include "measure/shapes/measure_types.h"

class QActionGroup;
class QMenu;
class QStyle;

class ZxAction : public QAction {
    Q_OBJECT
  public:
    ZxAction(eActType type, QWidget* parent);
    // Entry i of `icons` belongs to entry i of `subTypes`; `type` is one of
    // `subTypes` and is checked first.
    ZxAction(eActType type, const QList<eActType>& subTypes, const QList<QIcon>& icons,
             QWidget* parent);
    ~ZxAction() override;

    eActType m_actType;

    QMenu* subMenu() const { return m_menu.get(); }
    QList<QAction*> subActions() const;

  private slots:
    void onTriggered(QAction* action);

  private:
    std::unique_ptr<QStyle> m_style;
    std::unique_ptr<QMenu> m_menu;
    QActionGroup* m_subGroup = nullptr;
};
