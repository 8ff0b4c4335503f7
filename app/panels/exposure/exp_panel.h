#pragma once
// The exposure panel's common face: the operations the control panel calls
// on whichever variant suits the open camera, and the signals it connects.
// Every operation does nothing here; a variant overrides those it has
// controls for. The panel never calls a camera.
#include "panels/panel.h"

class ZxExpPanel : public ZxPanel {
    Q_OBJECT
  public:
    // Times handed to setExpTimeLabel are milliseconds (read by the usual
    // panel only); set per camera kind.
    bool inMilliseconds = false;
    // Typing a time is allowed: the time button may be enabled.
    bool expTimeEditable = false;

    virtual void enableTarget(bool) {}
    virtual void enableExpTime(bool) {}
    virtual void enableGain(bool) {}
    virtual void enableLLC(bool) {}
    virtual void enableAE(bool) {}
    virtual void enableDefBtn(bool) {}
    virtual void setAutoExp(bool) {}
    virtual void setLLC(bool) {}
    virtual bool isAutoExp() const { return false; }
    // A (0, 0) range keeps the range.
    virtual void setTargetValue(int, int, int) {}
    virtual void setGainValue(int, int, int) {}
    virtual void setExpTimeValue(int, int, int) {}
    virtual int getExpSliderPos() const { return 0; }
    virtual int getGainSliderPos() const { return 0; }
    virtual void setTargetLabel(int) {}
    virtual void setExpTimeLabel(unsigned) {}
    virtual void setGainLabel(int) {}

  signals:
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    // The check boxes' Qt states: 0 or 2.
    void stateAEChanged(int state);
    void stateLLCChanged(int state);
    void clickedExpDft(bool checked);
    void valueAETgtChanged(int value);
    // Only while the user holds the time slider, with the slider position.
    void valueExpTimeChanged(int position);
    void valueExpGainChanged(int value);
    // 1 names the exposure panel to the camera.
    void expPanelHideStatusChanged(int panel);
    void valueExpTimeEdit();

  protected:
    ZxExpPanel() = default;
    void initNavBar() override;
    void hideStatusChanged() override;
};
