#pragma once
// The time-lapse dialog: the interval, the number of captures and where
// they are saved. This first form holds the save page and the two boxes;
// the timed capture itself comes with the capture rooms.
#include <QDialog>

#include "panels/save_param.h"

class QSpinBox;
class ZxSavePanel;

class ZxAutoCaptureDlg : public QDialog {
    Q_OBJECT
  public:
    explicit ZxAutoCaptureDlg(QWidget* parent = nullptr);

    void setParams(SSParam params);
    ZxSavePanel* savePanel() const { return m_savePanel; }
    int interval() const;  // seconds
    int number() const;
    // The boxes, each disabled while the dialog's choice does not use it.
    QSpinBox* intervalBox() const { return m_interval; }
    QSpinBox* numberBox() const { return m_number; }

  private:
    ZxSavePanel* m_savePanel;
    QSpinBox* m_interval;
    QSpinBox* m_number;
};
