#pragma once
// The grid of the measurement table (horizontal: one row per shape) and of
// the property dialog (vertical: one row per property). It tells a single
// click from a double click with a timer, and selects only through its
// owner's calls, never by itself.
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

class ZxMeasureItem;

// Where a table draws its cells instead of holding an editor in each: it
// opens the editor of a cell when the cell is edited.
class CellEditors {
  public:
    virtual ~CellEditors() = default;
    // The editor of the cell, opened there if it is not open yet.
    virtual ZxMeasureItem* editorAt(int row, int column) = 0;
    // Whether a press on the cell belongs to its editor (a button or a box
    // that takes input) rather than to the grid.
    virtual bool takesPress(int row, int column) const = 0;
};

class InfoTable : public QTableWidget {
    Q_OBJECT
  public:
    InfoTable(const QStringList& labels, const bool& horizontal, QWidget* parent);

    // The time a second press has to make a double click; 200 ms unless a
    // test shortens it.
    void setClickInterval(int ms) { m_clickInterval = ms; }
    int clickInterval() const { return m_clickInterval; }
    QTimer& clickTimer() { return m_clickTimer; }
    // Borrowed; without it every cell holds its own editor.
    void setCellEditors(CellEditors* editors) { m_editors = editors; }
    // The editor laid over its cell now, not at the next layout pass.
    void placeEditor(int row, int column, QWidget* editor);

  signals:
    void tableCellSingleClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private slots:
    void onSingleClicked();

  private:
    ZxMeasureItem* editorOf(const QModelIndex& index);
    // Opens the pressed cell's editor and hands it the press, as if it had
    // been there; false when the press belongs to the grid.
    bool pressIntoEditor(QMouseEvent* event, const QModelIndex& index);
    void forward(QMouseEvent* event, QWidget* target);

    CellEditors* m_editors = nullptr;
    QPointer<QWidget> m_pressTarget;  // the editor's widget that took the last press
    QTimer m_clickTimer;
    QModelIndex m_pressIndex;
    QPoint m_pressPos;
    int m_clickInterval = 200;
};
