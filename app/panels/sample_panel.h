#pragma once
// Sub-sampling of the sensor: binning (code 0) or skipping (code 1). A click
// reports the checked code and the clicked button's state; the setter moves
// the buttons silently and disables the panel's controls for a code it does
// not know.
#include "panels/coded_buttons.h"
#include "panels/panel.h"

class QRadioButton;

class ZxSamplePanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Code { Binning = 0, Skipping = 1 };

    explicit ZxSamplePanel(QWidget* parent = nullptr);

    // The checked code; -1 when none is checked.
    int GetSubSampleMode() const;
    void setSubSampleMode(int code, bool checked);

    QRadioButton* button(int code) const;

  signals:
    void clickedSubSample(int mode, bool checked);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    CodedButtons m_buttons;
};
