#pragma once
// The calibration page of the options dialog: the list of calibrations with
// Edit, Delete and Clear. The main window reads `m_calibrations` back when
// the options dialog is accepted.
#include <QList>
#include <QWidget>

#include "measure/shapes/measure_types.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class ZxCalibManagerPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxCalibManagerPanel(QWidget* parent = nullptr);

    void setCalibrations(const QList<Calibration>& list);
    const QList<Calibration>& calibrations() const { return m_calibrations; }

    QTableWidget* table() const { return m_table; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* clearButton() const { return m_clearButton; }

    QList<Calibration> m_calibrations;

  public slots:
    void onItemClicked(QTableWidgetItem* item);
    void onItemDoubleClicked(QTableWidgetItem* item);
    void onEditBtnClicked();
    void onDeleteBtnClicked();
    void onClearBtnClicked();

  private:
    void editCalibration();
    void showRow(int row);

    QTableWidget* m_table;
    QPushButton* m_editButton;
    QPushButton* m_deleteButton;
    QPushButton* m_clearButton;
};
