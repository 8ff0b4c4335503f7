/*
 * Declares a panel that overrides just the temperature, tint and button operations of the base.
 * Gain and mode calls fall through to the base's empty versions, so a caller can use it without
 * knowing its kind.
 */
#pragma once
// White balance as colour temperature and tint, with a one-push balance
// and a note on how to use it.
#include "panels/white_balance/wb_panel.h"
#include "panels/white_balance/wb_value_slider.h"

class QLabel;
class QPushButton;

class ZxTWBPanel : public ZxWBPanel {
    Q_OBJECT
  public:
    explicit ZxTWBPanel(QWidget* parent = nullptr);

    void enableTemp(bool on) override;
    void enableTint(bool on) override;
    void enableBtns(bool on) override;
    void setTempValue(unsigned value, unsigned min, unsigned max) override;
    void setTintValue(unsigned value, unsigned min, unsigned max) override;
    int getTempSliderPos() const override;
    int getTintSliderPos() const override;
    void setTempLabel(int value) override;
    // The capital S matches the base's spelling; a different case would not override it.
    void SetTintLabel(int value) override;

    QPushButton* defaultsButton() const { return m_defaults; }
    QPushButton* pushButton() const { return m_push; }
    QLabel* noteLabel() const { return m_note; }
    // The reference is const, but the widgets it points to can still be changed through it.
    const WbValueSlider& temperature() const { return m_temp; }
    const WbValueSlider& tint() const { return m_tint; }

  protected:
    void initGroupBox() override;

  private slots:
    void onValueChangedWBTemp(int value);
    void onValueChangedWBTint(int value);

  private:
    QPushButton* m_defaults = nullptr;
    QPushButton* m_push = nullptr;
    // Its widget pointers stay null until initGroupBox calls create.
    WbValueSlider m_temp;
    WbValueSlider m_tint;
    QLabel* m_note = nullptr;
};
