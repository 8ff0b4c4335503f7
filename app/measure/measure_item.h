#pragma once
// One cell of the measurement table or one row of the property dialog: the
// editor of its kind, editable or not, locked or not. A change by the user
// is told by contentChanged; the owner then reads the content back.
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class ZxMeasureItem : public QWidget {
    Q_OBJECT
  public:
    ZxMeasureItem(eItemType type, QWidget* parent);

    eItemType itemType() const { return m_itemType; }
    QWidget* editor() const { return m_editor; }
    // The narrowest the cell may be, by kind.
    static int minimumWidthOf(eItemType type);

    void setLock(const bool& locked);
    void setEditable(const bool& editable);
    // Starts editing after a click at pos (cell coordinates).
    void beginEdit(QPoint pos);

    // Each acts only on its kinds (see the editors) and does nothing on
    // another kind; a get then leaves its output as it was.
    void setContent(const bool& value);
    void setContent(const int& value);
    void setContent(const tagShapeLabel& shown);
    void setContent(const QColor& value);
    void setContent(const ePenStyle& value);
    void setContent(const QString& value);
    void setContent(const double& value);
    void setContent(const QPointF& value);
    void setLabelContent(const tagShapeLabel& offered);
    void getContent(bool* value) const;
    void getContent(int* value) const;
    void getContent(tagShapeLabel* shown) const;
    void getContent(QColor* value) const;
    void getContent(ePenStyle* value) const;
    void getContent(QString* value) const;
    void getContent(double* value) const;
    void getContent(QPointF* value) const;

  signals:
    void contentChanged();

  private:
    eItemType m_itemType;
    QWidget* m_editor;
    bool m_locked = false;
    bool m_editable = false;
};
