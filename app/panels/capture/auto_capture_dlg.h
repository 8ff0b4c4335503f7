#pragma once
// The capture panels (app/panels/capture): snapshot, recording and trigger
// panels, the save page, the trigger-option and time-lapse dialogs.
//
// The time-lapse dialog: where the timed captures go and how they are
// named, every frame or one every N seconds, and an optional count. The
// interval and count live only in the dialog and keep their last values.
#include <QDialog>

#include "panels/capture/save_param.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;
class ZxSavePanel;

class ZxAutoCaptureDlg : public QDialog {
    Q_OBJECT
  public:
    explicit ZxAutoCaptureDlg(QWidget* parent = nullptr);
    ~ZxAutoCaptureDlg() override;

    void setParams(SSParam params);
    ZxSavePanel* savePanel() const { return m_savePanel; }
    // Seconds between captures; 0: every frame.
    int interval() const;
    // Captures of a run; 0: no limit.
    int number() const;
    // The boxes, each disabled while the dialog's choice does not use it.
    QSpinBox* intervalBox() const { return m_interval; }
    QSpinBox* numberBox() const { return m_number; }
    QRadioButton* everyFrameChoice() const { return m_everyFrame; }
    QRadioButton* intervalChoice() const { return m_byInterval; }
    QCheckBox* countSwitch() const { return m_countSwitch; }

  private slots:
    void capRadioToggled();
    void capNumCkbToggled(bool on);

  private:
    void initPanel();

    ZxSavePanel* m_savePanel = nullptr;
    QRadioButton* m_everyFrame = nullptr;
    QRadioButton* m_byInterval = nullptr;
    QSpinBox* m_interval = nullptr;
    QCheckBox* m_countSwitch = nullptr;
    QSpinBox* m_number = nullptr;
};
