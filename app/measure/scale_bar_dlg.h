#pragma once
// Asks for the length and unit of a new scale bar; an uncalibrated view
// offers pixels only.
#include <QDialog>

#include "measure/shapes/measure_types.h"

class QComboBox;
class QLineEdit;

class ZxScaleBarDlg : public QDialog {
    Q_OBJECT
  public:
    ZxScaleBarDlg(bool calibrated, int unit, QWidget* parent = nullptr);

    // The typed length as a single-precision number, 0 when it is none.
    float getLength() const;
    // The unit box's index (an eUnit) when calibrated, else pixels.
    eUnit getUnit() const;

    QLineEdit* lengthEdit() const { return m_lengthEdit; }
    QComboBox* unitBox() const { return m_unitBox; }

  public slots:
    void onAccept();

  private:
    bool m_calibrated;
    QLineEdit* m_lengthEdit;
    QComboBox* m_unitBox = nullptr;
};
