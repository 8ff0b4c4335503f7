#pragma once
// The white-balance panels (app/panels/white_balance): the panel kinds by
// temperature, gains and region, their sliders and ranges.
//
// White balance as automatic on or off, with the colour temperature for
// when it is off.
#include "panels/white_balance/wb_panel.h"
#include "panels/white_balance/wb_value_slider.h"

class QCheckBox;
class QPushButton;

class ZxAWBPanel : public ZxWBPanel {
    Q_OBJECT
  public:
    explicit ZxAWBPanel(QWidget* parent = nullptr);

    void enableTemp(bool on) override;
    void enableAWB(bool on) override;
    void enableBtns(bool on) override;
    // Any nonzero value is on; the temperature is locked while it is.
    void setAutoWB(int v) override;
    void setTempValue(unsigned value, unsigned min, unsigned max) override;
    bool isAutoWB() const override;
    int getTempSliderPos() const override;
    void setTempLabel(int value) override;

    QCheckBox* autoBox() const { return m_auto; }
    QPushButton* defaultsButton() const { return m_defaults; }
    const WbValueSlider& temperature() const { return m_temp; }

  protected:
    void initGroupBox() override;

  private slots:
    void onStateChangedAWB(int state);
    void onValueChangedWBTemp(int value);

  private:
    QCheckBox* m_auto = nullptr;
    QPushButton* m_defaults = nullptr;
    WbValueSlider m_temp;
};
