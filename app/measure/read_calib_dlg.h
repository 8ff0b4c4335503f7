#pragma once
// The dialog that sets the resolution of the current view's image: a typed
// value ("ids_customize"), or one of the calibrations. Run modally; after
// acceptance the caller reads resolution().
#include <QDialog>
#include <QList>

#include "measure/shapes/measure_types.h"

class QComboBox;
class QLineEdit;

class ZxReadCalibDlg : public QDialog {
    Q_OBJECT
  public:
    ZxReadCalibDlg(QList<Calibration> calibrations, double resolution, QWidget* parent);

    // Entry k of the resolutions, k the box's current index: entry 0 the
    // typed value, entry i + 1 calibration i.
    double resolution() const;
    QComboBox* magnificationBox() const { return m_magBox; }
    QLineEdit* resolutionEdit() const { return m_resolutionEdit; }

  public slots:
    void onAccept();

  private:
    void onMagnificationIndexChanged(int index);

    QList<double> m_resolutions;
    QComboBox* m_magBox;
    QLineEdit* m_resolutionEdit;
};
