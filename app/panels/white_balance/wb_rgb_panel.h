#pragma once
// White balance as red, green and blue gains with a one-push balance. The
// mode form shows automatic and manual mode buttons with the red and blue
// gains only; there the gains move in manual mode and the one-push button
// works in region mode.
#include "panels/white_balance/wb_gains_panel.h"

class QButtonGroup;
class QGridLayout;
class QPushButton;
class QRadioButton;

class ZxRGBWBPanel : public ZxWBGainsPanel {
    Q_OBJECT
  public:
    ZxRGBWBPanel(QWidget* parent = nullptr, bool modeVariant = false);

    void enableBtns(bool on) override;
    void enableBtnPush(bool on) override;
    void enableBtnDft(bool on) override;
    void enableWBR(bool on) override;
    void enableWBG(bool on) override;
    void enableWBB(bool on) override;
    void enableWBMode(bool on) override;
    bool isManual() const override;
    // Ticks the mode's button without a click: nothing is emitted; other
    // modes are ignored.
    void setWBMode(int mode) override;

    bool modeVariant() const { return m_modeVariant; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QPushButton* pushButton() const { return m_push; }
    // By button id: 0 automatic, 1 manual, 2 region.
    QRadioButton* modeButton(int id) const;

  protected:
    void initGroupBox() override;

  private slots:
    void onRadioClickedWB();

  private:
    bool sliderRule(bool on) const;
    bool pushRule(bool on) const;
    void placeModeVariant(QGridLayout& grid);
    void placePlainVariant(QGridLayout& grid);

    QPushButton* m_defaults = nullptr;
    QPushButton* m_push = nullptr;
    QButtonGroup* m_modes = nullptr;
    bool m_modeVariant;
};
