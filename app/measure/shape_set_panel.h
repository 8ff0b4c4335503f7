#pragma once
// The settings page of the default pens. This first form lists the pens it
// was given and hands them back; editing them comes with the measurement
// rooms.
#include <QList>
#include <QWidget>

#include "measure/measure_types.h"

class QTreeWidget;

class ZxShapeSetPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxShapeSetPanel(QWidget* parent = nullptr);

    void setProps(const QList<tagShapeProperty>& props);
    const QList<tagShapeProperty>& props() const { return m_props; }

  private:
    QTreeWidget* m_tree;
    QList<tagShapeProperty> m_props;
};
