#pragma once
// The measurement room (app/measure): the manager with its undo commands
// and mouse editing, the measurement table, the layer in image metadata,
// calibration, the CSV export, the tool bar, dialogs and settings pages;
// the shapes and their vocabulary in shapes/.
//
// Edits one calibration of the options page, modally: its name, resolution
// and unit. A name another calibration has is refused; keeping its own is
// allowed.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "measure/shapes/measure_types.h"

class QComboBox;
class QLineEdit;

class ZxCalibEditDlg : public QDialog {
    Q_OBJECT
  public:
    ZxCalibEditDlg(Calibration calibration, const QList<Calibration>& calibrations,
                   QWidget* parent);

    // { the box's text, the resolution typed, unit box index + 1 }.
    Calibration getCalibration();

    QComboBox* magnificationBox() const { return m_magBox; }
    QLineEdit* resolutionEdit() const { return m_resolutionEdit; }
    QComboBox* unitBox() const { return m_unitBox; }

  public slots:
    void onAccept();

  private:
    QString m_magnification;
    double m_resolution;
    int m_unit;
    QStringList m_names;
    QComboBox* m_magBox;
    QLineEdit* m_resolutionEdit;
    QComboBox* m_unitBox;
};
