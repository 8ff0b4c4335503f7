#pragma once
// White balance in one of three modes (automatic, manual, from the
// white-balance region) with red, green and blue gains that move in manual
// mode only.
#include "panels/white_balance/wb_gains_panel.h"

class QPushButton;
class QRadioButton;

class ZxROIWBPanel : public ZxWBGainsPanel {
    Q_OBJECT
  public:
    explicit ZxROIWBPanel(QWidget* parent = nullptr);

    void enableBtnDft(bool on) override;
    void enableWBR(bool on) override;
    void enableWBG(bool on) override;
    void enableWBB(bool on) override;
    void enableWBMode(bool on) override;
    // 0 manual, 2 region, any other value automatic.
    void setAutoWB(int v) override;
    bool isManual() const override;
    bool isROi() const override;

    QRadioButton* autoButton() const { return m_auto; }
    QRadioButton* manualButton() const { return m_manual; }
    QRadioButton* regionButton() const { return m_region; }
    QPushButton* defaultsButton() const { return m_defaults; }

  protected:
    void initGroupBox() override;

  private slots:
    void onWBRadioClicked();

  private:
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_region = nullptr;
    QPushButton* m_defaults = nullptr;
};
