#pragma once
// The calibration dialog, shown without blocking while the user places the
// calibration line on the view: the magnification name, the real length of
// the line in a unit and the resolution that follows from the line's length
// in pixels.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "measure/shapes/measure_types.h"

class QComboBox;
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
    QLineEdit* actualLengthEdit() const { return m_actualEdit; }
    QLineEdit* resolutionEdit() const { return m_resolutionEdit; }
    QLineEdit* pixelEdit() const { return m_pixelEdit; }
    QComboBox* unitBox() const { return m_unitBox; }
    QPushButton* applyButton() const { return m_applyButton; }
    QPushButton* okButton() const { return m_okButton; }

    // The resolution in pixels per metre of `pixels` over `actual` units of
    // the unit box's entry `unitIndex`.
    static double resolutionOf(double pixels, double actual, int unitIndex);

  signals:
    // When the dialog closes: the new calibration, or one with an empty name.
    void calibrationComplete(Calibration calibration);
    void calibrationApply(const double& resolution);

  public slots:
    void onLengthChanged(double length);

  private slots:
    void onOk(bool check);
    void onFinished(int result);
    void onApply();
    void onActualLengthEditTextChanged(const QString& text);
    void onCurUnitIndexChanged(int index);
    void onMagnificationEditChanged(const QString& text);

  private:
    void updateRes(double actual);
    void updateOk();
    void updateEdit(int which);
    void setEditFocus(int f);

    QStringList m_names;
    QComboBox* m_magBox;
    QComboBox* m_unitBox;
    QLineEdit* m_actualEdit;
    QLineEdit* m_pixelEdit;
    QLineEdit* m_resolutionEdit;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QPushButton* m_applyButton = nullptr;
    QString m_magnification;
    QString m_actualText;
    int m_editFocus = 0;
    double m_pixelLength = 0;
    double m_resolution = 0;
};
