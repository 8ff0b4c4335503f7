#pragma once
// The cooler and the fan of a cooled camera. Switching the cooler on reports
// the target temperature and runs the fan at full speed; stopping the fan
// switches the cooler off first, since the cooler must not run without it.
// The target temperature is sent with Apply. Temperatures come in tenths of
// a degree and are shown in whole degrees Celsius.
#include "panels/panel.h"

class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

class ZxTecPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxTecPanel(QWidget* parent = nullptr);

    // Tenths of a degree; a (0, 0) range keeps the range.
    void setTemp(int value, int min, int max);
    int getTempValue() const;
    // Checks on or off, which reports as a click would.
    void setTecOn(bool on);
    void enableTecOn(bool enable);
    // A (0, 0) range keeps the range; the move is reported as a user's.
    void setFanSpeedValue(unsigned value, unsigned min, unsigned max);
    void enableFanSpeedSet(bool enable);
    int getFanSpeedSliderPos() const;

    QRadioButton* onButton() const { return m_on; }
    QRadioButton* offButton() const { return m_off; }
    QSpinBox* tempBox() const { return m_temp; }
    QPushButton* applyButton() const { return m_apply; }
    QSlider* fanSlider() const { return m_fan; }

  signals:
    void tecStatusChanged(bool enable, int value);
    void tecTempChanged(int value);
    void fanSpeedLevelChanged(int level);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    QWidget* makeCoolerBox();
    QWidget* makeFanBox();
    void onTecStatusChanged(bool checked);
    void onTecTempChanged();
    void onFanSpeedLevelChanged(int level);
    // Temperature and Apply are usable exactly while the cooler is on and
    // its switch is enabled.
    void updateTempEnabled();

    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    QSpinBox* m_temp = nullptr;
    QPushButton* m_apply = nullptr;
    QSlider* m_fan = nullptr;
};
