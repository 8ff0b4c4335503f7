#pragma once
// The dialog that sets the resolution of the current view's image: a
// custom value, or one of the calibrations. Run modally; after OK the caller
// reads resolution().
#include <QDialog>
#include <QList>

#include "measure/measure_types.h"

class QComboBox;
class QDoubleSpinBox;

class ZxReadCalibDlg : public QDialog {
    Q_OBJECT
  public:
    ZxReadCalibDlg(QList<Calibration> calibrations, double resolution, QWidget* parent);

    // The resolution of the chosen entry: entry 0 the custom value, entry
    // i + 1 calibration i.
    double resolution() const;
    QComboBox* magnificationBox() const { return m_magBox; }
    QDoubleSpinBox* resolutionBox() const { return m_resolutionBox; }

  private:
    void onMagnificationIndexChanged(int index);

    QList<double> m_resolutions;
    QComboBox* m_magBox;
    QDoubleSpinBox* m_resolutionBox;
};
