#pragma once
// What both exposure panels share: the auto-exposure box, the exposure-time
// slider with its time button, the gain slider with its value, and the
// defaults button. A variant adds its own rows to the grid and its gain text.
#include "panels/exposure/exp_panel.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

class ZxExpSlidersPanel : public ZxExpPanel {
    Q_OBJECT
  public:
    void enableExpTime(bool on) override;
    void enableGain(bool on) override;
    void enableAE(bool on) override;
    void enableDefBtn(bool on) override;
    void setAutoExp(bool on) override;
    bool isAutoExp() const override;
    void setGainValue(int value, int min, int max) override;
    // Moves the handle only for a change of 2 or more, so a time that maps
    // back to a neighbouring position does not make it jitter.
    void setExpTimeValue(int value, int min, int max) override;
    int getExpSliderPos() const override;
    int getGainSliderPos() const override;
    // Microseconds.
    void setExpTimeLabel(unsigned time) override;

    QCheckBox* autoExpBox() const { return m_autoExp; }
    QSlider* expTimeSlider() const { return m_expTime; }
    QPushButton* expTimeButton() const { return m_expTimeButton; }
    QSlider* gainSlider() const { return m_gain; }
    QLabel* gainLabel() const { return m_gainLabel; }
    QPushButton* defaultsButton() const { return m_defaults; }

  protected:
    ZxExpSlidersPanel() = default;
    void initGroupBox() override;
    // The variant's rows between the auto-exposure box (row 0) and the
    // exposure-time caption (row 4).
    virtual void addVariantRows(QGridLayout& grid) = 0;
    // A slider the panel reports presses and releases of.
    QSlider* makeSlider();
    void setTimeText(unsigned long long microseconds);

    static constexpr int kGridColumns = 8;

  private slots:
    void onValueChangedExpTime(int value);
    void onValueChangedExpGain(int value);

  private:
    QCheckBox* m_autoExp = nullptr;
    QSlider* m_expTime = nullptr;
    QPushButton* m_expTimeButton = nullptr;
    QSlider* m_gain = nullptr;
    QLabel* m_gainLabel = nullptr;
    QPushButton* m_defaults = nullptr;
};

// Shared by the exposure and white-balance panels: a caption or value label
// at its grid place, and a slider spanning the grid's columns.
void addCaption(QGridLayout& grid, QWidget* caption, int row);
void addValue(QGridLayout& grid, QWidget* value, int row, int columns);
void addSpanning(QGridLayout& grid, QWidget* widget, int row, int columns);
