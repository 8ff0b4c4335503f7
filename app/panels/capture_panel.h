#pragma once
// The OEM capture panel: timed capture by interval, number of images, total
// time and light compensation, asked by the main window when the panel
// drives timed capture. This least form edits the four values.
#include "panels/panel.h"

class QDoubleSpinBox;
class QSpinBox;

class ZxCapturePanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxCapturePanel(QWidget* parent = nullptr);

    // The interval between captures in seconds.
    double getCapTime() const;
    int getCapNum() const;
    // The whole run in seconds.
    int getCapTotalTime() const;
    // How long the light is compensated before each capture, in milliseconds.
    int getLightCompTime() const;

    void setCapTime(double seconds);
    void setCapNum(int number);
    void setCapTotalTime(int seconds);
    void setLightCompTime(int milliseconds);

  private:
    QDoubleSpinBox* m_time;
    QSpinBox* m_number;
    QSpinBox* m_totalTime;
    QSpinBox* m_lightComp;
};
