#pragma once
// Frame speed of the camera: a slider of four levels, low to high. Every
// value change is passed on, so a level a setter pushes in reaches the
// camera too.
#include "panels/panel.h"

class QSlider;

class ZxFramePanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxFramePanel(QWidget* parent = nullptr);

    // A (0, 0) range keeps the range.
    void setFrameSpeedValue(unsigned value, unsigned min, unsigned max);
    int getFrameSpeedSliderPos() const;

    QSlider* slider() const { return m_slider; }

  signals:
    void valueFrameSpeedChanged(int level);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    QSlider* m_slider = nullptr;
};
