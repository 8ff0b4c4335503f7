#pragma once
// The measurement table: one row per shape of the current view, one column
// per property and measure. Cells are drawn from the rows; only the cell
// being edited holds an editor, so a table of many shapes stays light. The
// table never touches a shape: it keeps a copy of each row and tells every
// change the user makes as a table message, which the main window turns
// into manager calls.
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

#include "measure/info_table.h"
#include "measure/shapes/measure_types.h"
#include "measure/shapes/shape_item.h"

class InfoDialog;
class MeasureCellDelegate;
class QKeyEvent;
class ZxMeasureItem;

class ZxMeasureInfo : public QWidget, private CellEditors {
    Q_OBJECT
  public:
    explicit ZxMeasureInfo(QWidget* parent = nullptr);

    void addShapeItem(const tagShapeItem& item);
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
    // The row shown locked or not, as if its row had come so.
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
    // The editor of a cell, opened over it (the one open before is closed);
    // null outside the table.
    ZxMeasureItem* cell(int row, int column);
    // The open editor's cell, or an invalid index.
    QModelIndex editedCell() const { return m_editorIndex; }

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
    ZxMeasureItem* editorAt(int row, int column) override;
    bool takesPress(int row, int column) const override;
    // The editor open at the cell, else null.
    ZxMeasureItem* openEditor(int row, int column) const;
    void closeEditor();
    // The row drawn again and the open editor, if it is in the row, refilled.
    void refreshRow(int row);
    void fillEditor(ZxMeasureItem& editor, int column, const tagShapeItem& item);

    InfoTable* m_table;
    MeasureCellDelegate* m_delegate;
    QList<eItemType> m_kinds;
    QPersistentModelIndex m_editorIndex;
    InfoDialog* m_dialog;
    QStringList m_columns;
    int m_anchorRow = -1;
    QList<int> m_chosenRows;
    bool m_scrollPending = false;
};
