#pragma once
// The calibration dialog, shown without blocking while the user places the
// calibration line on the view: the magnification name, the real length of
// the line in a unit and the resolution that follows from the line's length
// in pixels. This form computes and reports the calibration; the finer
// editing rules come with the measurement rooms.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "measure/measure_types.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

class ZxCalibrationDlg : public QDialog {
    Q_OBJECT
  public:
    // `withApply`: an Apply button that gives the view the resolution at
    // once (image views only).
    ZxCalibrationDlg(const QList<Calibration>& calibrations, bool withApply, QWidget* parent);

    double resolution() const { return m_resolution; }
    QComboBox* magnificationBox() const { return m_magBox; }
    QDoubleSpinBox* actualLengthBox() const { return m_actualBox; }
    QComboBox* unitBox() const { return m_unitBox; }
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* okButton() const { return m_okButton; }

  signals:
    // When the dialog closes: the new calibration, or one with an empty name.
    void calibrationComplete(Calibration calibration);
    void calibrationApply(const double& resolution);

  public slots:
    void onLengthChanged(double length);

  private slots:
    void onOk();
    void onFinished(int result);

  private:
    void updateResolution();

    QStringList m_names;
    QComboBox* m_magBox;
    QDoubleSpinBox* m_actualBox;
    QComboBox* m_unitBox;
    QLineEdit* m_pixelEdit;
    QLineEdit* m_resolutionEdit;
    QPushButton* m_okButton;
    QPushButton* m_applyButton = nullptr;
    double m_pixelLength = 0;
    double m_resolution = 0;
};
