#pragma once
// The measurement table: one row per shape of the current view, one column
// per property and measure, each cell an editor. The table never touches a
// shape: it keeps a copy of each row and tells every change the user makes
// as a table message, which the main window turns into manager calls.
#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class InfoDialog;
class InfoTable;
class QKeyEvent;
class ZxMeasureItem;

class ZxMeasureInfo : public QWidget {
    Q_OBJECT
  public:
    explicit ZxMeasureInfo(QWidget* parent = nullptr);

    void addShapeItem(const tagShapeItem& item);
    void fillTableItems(const int& row, const int& firstColumn, const tagShapeItem& item);
    void updateShapeItem(const tagShapeItem& item);
    // A negative row removes every row.
    void rmShapeItem(const int& row);
    void rmShapeItem(const int& first, const int& last);
    void choseShapeItem(const int& row, bool single);
    void addItem2List(const int& row, bool clearFirst);
    void addItem2List(const int& first, const int& last);
    void updateChoosenList(bool focus);
    // The row's item; an empty one outside the table.
    tagShapeItem getShapeItem(int row) const;
    // One flag per column; a list of another length changes nothing.
    void setShapeItemStates(const QList<bool>& states);
    void setLockState(int row, bool lock);
    void modifyShapeItemByIndex(const int& row, const int& column);
    void modifyShapeItem(tagShapeItem item);
    void choseAllShapes(bool focus);
    void cancelChose(bool focus);
    void handleKeyPressEvent(QKeyEvent* event, bool focus);
    void handleKeyReleaseEvent(QKeyEvent* event);

    QList<tagShapeItem> m_rows;
    const QList<tagShapeItem>& rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }
    const QList<int>& chosenRows() const { return m_chosenRows; }
    int anchorRow() const { return m_anchorRow; }
    InfoTable* table() const { return m_table; }
    InfoDialog* dialog() const { return m_dialog; }
    ZxMeasureItem* cell(int row, int column) const;

  signals:
    void postTableMsg(eMMsg msg, int value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private slots:
    void onCellDoubleClicked(QModelIndex index);
    void onCellSingleClicked(QModelIndex index);
    void onContentChanged();

  private:
    InfoTable* m_table;
    InfoDialog* m_dialog;
    QStringList m_columns;
    int m_anchorRow = -1;
    QList<int> m_chosenRows;
    bool m_scrollPending = false;
};
