#pragma once
// Draws the cells of the measurement table from its rows, the way each
// cell's editor looks (icon buttons, boxes, texts and points), so the table
// needs a widget only for the one cell being edited.
#include <QList>
#include <QStyledItemDelegate>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class MeasureCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // Borrows the rows and the columns' kinds of the table it draws.
    MeasureCellDelegate(const QList<tagShapeItem>& rows, const QList<eItemType>& kinds,
                        QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    void paintButton(QPainter* painter, const QStyleOptionViewItem& option, const QIcon& icon,
                     bool enabled) const;
    void paintBox(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                  const QIcon& icon, bool enabled) const;
    void paintSpin(QPainter* painter, const QStyleOptionViewItem& option, int value,
                   bool enabled) const;
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                   const QRect& rect, Qt::Alignment alignment) const;
    void paintPoint(QPainter* painter, const QStyleOptionViewItem& option,
                    const QPointF& point) const;

    const QList<tagShapeItem>& m_rows;
    const QList<eItemType>& m_kinds;
};
