#pragma once
// Conversion gain of the sensor. The buttons read HCG, LCG, HDR from the
// top, while the camera's codes are 0 LCG, 1 HCG, 2 HDR: each button carries
// its code from one table, never its place. A click reports the checked code
// and the clicked button's state; the setter enables the modes the camera
// has and moves the buttons silently.
#include "panels/coded_buttons.h"
#include "panels/panel.h"

class QRadioButton;

class ZxGainPanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Code { Lcg = 0, Hcg = 1, Hdr = 2 };

    explicit ZxGainPanel(QWidget* parent = nullptr);

    // The checked code; -1 when none is checked.
    int GetGainMode() const;
    // modes 2: all three; modes 1: LCG and HCG, HDR disabled; any other
    // modes disables the panel's controls. A code outside the three does too.
    void setGainMode(int modes, int code, bool checked);

    QRadioButton* button(int code) const;

  signals:
    void clickedGain(int mode, bool checked);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    CodedButtons m_buttons;
};
