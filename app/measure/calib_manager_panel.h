#pragma once
// The settings page of the calibrations: the list, with delete and clear.
// Editing an entry comes with the measurement rooms.
#include <QList>
#include <QWidget>

#include "measure/measure_types.h"

class QTableWidget;

class ZxCalibManagerPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ZxCalibManagerPanel(QWidget* parent = nullptr);

    void setCalibrations(const QList<Calibration>& calibrations);
    const QList<Calibration>& calibrations() const { return m_calibrations; }

  public slots:
    void onDeleteClicked();
    void onClearClicked();

  private:
    void fillTable();

    QTableWidget* m_table;
    QList<Calibration> m_calibrations;
};
