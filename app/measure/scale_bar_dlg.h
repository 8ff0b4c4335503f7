#pragma once
// Asks for the length and unit of a scale bar; an uncalibrated view offers
// pixels only.
#include <QDialog>

#include "measure/measure_types.h"

class QComboBox;
class QDoubleSpinBox;

class ZxScaleBarDlg : public QDialog {
    Q_OBJECT
  public:
    ZxScaleBarDlg(bool calibrated, int unit, QWidget* parent = nullptr);

    float getLength() const;
    eUnit getUnit() const;

  private:
    QDoubleSpinBox* m_length;
    QComboBox* m_unit;
};
