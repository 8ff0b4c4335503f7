#pragma once
// The measurement table at the bottom of the main window. This form keeps
// one row per shape of the current view (the row's index is the shape's),
// shows its type, name, text and centre, tracks the chosen rows and reports
// clicked rows; the cell editors and the property dialog come with the
// measurement rooms.
#include <QList>
#include <QSet>
#include <QTableWidget>

#include "measure/measure_types.h"
#include "measure/shape_item.h"

class QKeyEvent;

class ZxMeasureInfo : public QTableWidget {
    Q_OBJECT
  public:
    ZxMeasureInfo();

    // Shows or hides each column; a list of another length changes nothing.
    void setShapeItemStates(const QList<bool>& states);

    // Inserts the row at its index, or appends it when that is out of range.
    void addShapeItem(const tagShapeItem& item);
    // Replaces the row of the item's index; nothing for an index out of range.
    void updateShapeItem(const tagShapeItem& item);
    // -1 removes every row.
    void rmShapeItem(const int& row);
    // The row's item; one of index -1 out of range.
    tagShapeItem getShapeItem(int row) const;
    const QList<tagShapeItem>& rows() const { return m_rows; }

    // alone: the row becomes the only chosen one and the current cell; else
    // it joins the chosen rows. Negative rows are ignored.
    void choseShapeItem(const int& row, bool alone);
    void choseAllShapes(bool post);
    void cancelChose(bool post);
    QList<int> chosenRows() const;

    // Key events handed on by the main window.
    void handleKeyPressEvent(QKeyEvent* event, bool fromWindow);
    void handleKeyReleaseEvent(QKeyEvent* event);
    bool controlHeld() const { return m_control; }
    bool shiftHeld() const { return m_shift; }

  signals:
    void postTableMsg(eMMsg msg, int value);

  private:
    void fillRow(int row, const tagShapeItem& item);
    void onCellClicked(int row);

    QList<tagShapeItem> m_rows;
    QSet<int> m_chosen;
    bool m_control = false;
    bool m_shift = false;
};
