#pragma once
// What the two gain panels of white balance share: red, green and blue
// gain sliders with their values, each change passed on.
#include "panels/white_balance/wb_panel.h"
#include "panels/white_balance/wb_value_slider.h"

class ZxWBGainsPanel : public ZxWBPanel {
    Q_OBJECT
  public:
    void setWBRValue(unsigned value, unsigned min, unsigned max) override;
    void setWBGValue(unsigned value, unsigned min, unsigned max) override;
    void setWBBValue(unsigned value, unsigned min, unsigned max) override;
    int getWBRSliderPos() const override;
    int getWBGSliderPos() const override;
    int getWBBSliderPos() const override;
    void setWBRLabel(int value) override;
    void setWBGLabel(int value) override;
    void setWBBLabel(int value) override;

    const WbValueSlider& red() const { return m_red; }
    const WbValueSlider& green() const { return m_green; }
    const WbValueSlider& blue() const { return m_blue; }

  protected:
    ZxWBGainsPanel() = default;
    // The three sliders at their starts, owned by the panel until placed.
    void makeGainSliders();

  private slots:
    void onWBRValueChanged(int value);
    void onWBGValueChanged(int value);
    void onWBBValueChanged(int value);

  private:
    WbValueSlider m_red;
    WbValueSlider m_green;
    WbValueSlider m_blue;
};
