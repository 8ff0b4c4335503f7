#pragma once
// The grid of the measurement table (horizontal: one row per shape) and of
// the property dialog (vertical: one row per property). It tells a single
// click from a double click with a timer, and selects only through its
// owner's calls, never by itself.
#include <QModelIndex>
#include <QPoint>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

class InfoTable : public QTableWidget {
    Q_OBJECT
  public:
    InfoTable(const QStringList& labels, const bool& horizontal, QWidget* parent);

    // The time a second press has to make a double click; 200 ms unless a
    // test shortens it.
    void setClickInterval(int ms) { m_clickInterval = ms; }
    int clickInterval() const { return m_clickInterval; }
    QTimer& clickTimer() { return m_clickTimer; }

  signals:
    void tableCellSingleClicked(QModelIndex index);
    void tableCellDoubleClicked(QModelIndex index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private slots:
    void onSingleClicked();

  private:
    QTimer m_clickTimer;
    QModelIndex m_pressIndex;
    QPoint m_pressPos;
    int m_clickInterval = 200;
};
