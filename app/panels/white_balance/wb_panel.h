#pragma once
// The white-balance panel's common face: the operations the control panel
// calls on whichever form of white balance the open camera offers, and the
// signals it connects. Every operation does nothing here (getters give 0,
// not automatic; manual and region mode are assumed, so a panel without
// modes shows the region whenever the camera has one). The panel never
// calls a camera.
#include "panels/panel.h"

class ZxWBPanel : public ZxPanel {
    Q_OBJECT
  public:
    virtual void enableTemp(bool) {}
    virtual void enableTint(bool) {}
    virtual void enableAWB(bool) {}
    virtual void enableBtns(bool) {}
    virtual void enableBtnPush(bool) {}
    virtual void enableBtnDft(bool) {}
    virtual void enableWBR(bool) {}
    virtual void enableWBG(bool) {}
    virtual void enableWBB(bool) {}
    virtual void enableWBMode(bool) {}
    virtual void setAutoWB(int) {}
    // A (0, 0) range keeps the range; the limits' bits are signed.
    virtual void setTempValue(unsigned, unsigned, unsigned) {}
    virtual void setTintValue(unsigned, unsigned, unsigned) {}
    virtual void setWBRValue(unsigned, unsigned, unsigned) {}
    virtual void setWBGValue(unsigned, unsigned, unsigned) {}
    virtual void setWBBValue(unsigned, unsigned, unsigned) {}
    virtual bool isAutoWB() const { return false; }
    virtual bool isManual() const { return true; }
    virtual bool isROi() const { return true; }
    virtual void setWBMode(int) {}
    virtual int getTempSliderPos() const { return 0; }
    virtual int getTintSliderPos() const { return 0; }
    virtual int getWBRSliderPos() const { return 0; }
    virtual int getWBGSliderPos() const { return 0; }
    virtual int getWBBSliderPos() const { return 0; }
    virtual void setTempLabel(int) {}
    virtual void SetTintLabel(int) {}
    virtual void setWBRLabel(int) {}
    virtual void setWBGLabel(int) {}
    virtual void setWBBLabel(int) {}

  signals:
    // 2 names the white-balance panel to the camera.
    void wbPanelHideStatusChanged(int panel);
    void stateAutoWBChanged(int state);
    void clickedWB(bool checked);
    void clickedWBDft(bool checked);
    void valueWBTempChanged(int value);
    void valueWBTintChanged(int value);
    void valueWBRChanged(int value);
    void valueWBGChanged(int value);
    void valueWBBChanged(int value);
    void wbMode(int mode);

  protected:
    ZxWBPanel() = default;
    void initNavBar() override;
    void hideStatusChanged() override;
};
