#pragma once
// The pen editor of one shape type on the default-pen page: width, colour
// and style cells of the measurement table's kinds.
#include <QColor>
#include <QWidget>

#include "measure/shapes/measure_types.h"

class ZxMeasureItem;

class PropTreeItem : public QWidget {
    Q_OBJECT
  public:
    PropTreeItem(int width, QColor color, ePenStyle style, QWidget* parent = nullptr);

    int getWidth() const;
    QColor getColor() const;
    ePenStyle getStyle() const;
    void setPen(int width, const QColor& color, ePenStyle style);

    ZxMeasureItem* widthItem() const { return m_widthItem; }
    ZxMeasureItem* colorItem() const { return m_colorItem; }
    ZxMeasureItem* styleItem() const { return m_styleItem; }

  signals:
    void treeItemChanged();

  private:
    ZxMeasureItem* m_widthItem;
    ZxMeasureItem* m_colorItem;
    ZxMeasureItem* m_styleItem;
};
