#pragma once
// The histogram panel: the histogram widget with its level handles, a channel
// chooser and the "defaults" and "auto" level buttons. It only reports: the
// chosen index goes to the camera, which answers with the channel to show.
//
// The control panel installs the camera's histogram callback only while this
// panel is shown with its body open; the panel tells it so whenever that may
// have changed.
#include "panels/panel.h"

class QComboBox;
class QPushButton;
class ZxHistWidget;

class ZxHistPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxHistPanel(QWidget* parent = nullptr);

    void setHistogram(const float hist[4][256]);
    void setHistogramChannel(uchar channel);
    void setLevel(const ushort* low, const ushort* high);
    // 0 a colour camera (red, green, blue, RGB), 1 a monochrome one (grey);
    // any other mode leaves the chooser empty.
    void setHistMode(int mode);
    void enableHist(bool enable);

    // Shown (within its window) and open.
    bool wantsHistogram() const;
    // Emits histPanelHideStatusChanged: after the panel was folded or
    // unfolded, and when the side bar shows or hides it.
    void announceStatus();

    ZxHistWidget* histWidget() const { return m_widget; }
    QComboBox* channelBox() const { return m_channels; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QPushButton* autoButton() const { return m_auto; }

  signals:
    void levelChanged(ushort* low, ushort* high);
    void currentIndexChanged(int index);
    void clickedHisDft(bool checked);
    void clickedHisAuto(bool checked);
    // Always with 9, the panel's code: the histogram may be wanted or not.
    void histPanelHideStatusChanged(int code);

  protected:
    void initNavBar() override;
    void initGroupBox() override;
    void hideStatusChanged() override;

  private:
    void fillColourChannels();

    ZxHistWidget* m_widget = nullptr;
    QComboBox* m_channels = nullptr;
    QPushButton* m_defaults = nullptr;
    QPushButton* m_auto = nullptr;
};
