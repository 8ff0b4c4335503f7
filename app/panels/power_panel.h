#pragma once
// Mains frequency of the lighting, which the exposure time is rounded to so
// the image does not flicker: 60 Hz (code 0), 50 Hz (code 1) or DC (code 2).
// Checking a button, by the user or a setter, reports the code and the
// exposure-time step that goes with it.
#include "panels/coded_buttons.h"
#include "panels/panel.h"

class QRadioButton;

class ZxPowerPanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Code { Hz60 = 0, Hz50 = 1, Dc = 2 };

    explicit ZxPowerPanel(QWidget* parent = nullptr);

    // The checked code; -1 when none is checked.
    int GetCheckedIndex() const;
    // Sets the code's button; any other code does nothing.
    void setChecked(int code, bool checked);

    // The exposure-time step of a code, in milliseconds.
    static float expTimeStep(int code);

    QRadioButton* button(int code) const;

  signals:
    void clickedLightFrequency(int code, bool checked);
    void expTimeStepChanged(float step);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    void onClickedLightFrequency(bool checked);

    CodedButtons m_buttons;
};
