#pragma once
// Dark-field correction: capture a dark frame averaged over a number of
// frames, then switch the correction on or off. The switch stays disabled
// until the control panel knows a dark frame exists.
#include "panels/panel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ZxDfcPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxDfcPanel(QWidget* parent = nullptr);

    // The number of frames a capture averages.
    int getCurrentNums() const;
    void setProgressInfo(const QString& text);
    void setBtnText(const QString& text);
    void setCheckBoxEnabled(bool enable);
    // Reports a change of state as a click would.
    void setCheckBoxChecked(bool checked);
    // The capture button and the frame count together.
    void enableDfc(bool enable);

    QCheckBox* checkBox() const { return m_enable; }
    QLabel* progressLabel() const { return m_progress; }
    QPushButton* captureButton() const { return m_capture; }
    QSpinBox* framesBox() const { return m_frames; }

  signals:
    void clickedDfcCapture();
    void dfcStatusChanged(bool enabled);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    QCheckBox* m_enable = nullptr;
    QLabel* m_progress = nullptr;
    QPushButton* m_capture = nullptr;
    QSpinBox* m_frames = nullptr;
};
