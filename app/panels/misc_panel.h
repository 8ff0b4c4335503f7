#pragma once
// Sharpness and noise reduction of the live image, each a slider with its
// value beside it, and a defaults button. Every value change of a slider,
// whoever made it, is passed on and shown.
#include <array>

#include "panels/panel.h"

class QLabel;
class QPushButton;
class QSlider;

class ZxMiscPanel : public ZxPanel {
    Q_OBJECT
  public:
    enum Quantity { Sharpness, Denoise, QuantityCount };

    explicit ZxMiscPanel(QWidget* parent = nullptr);

    // A (0, 0) range keeps the range.
    void setSharpnessValue(int value, int min, int max);
    void setDenoiseValue(int value, int min, int max);
    int getSharpnessSliderPos() const;
    int getDenoiseSliderPos() const;
    // The slider only; its value label stays.
    void enableSharpness(bool enable);
    void enableDenoise(bool enable);
    void setSharpnessLabel(int value);
    void setDenoiseLabel(int value);

    QSlider* slider(Quantity quantity) const { return m_rows[quantity].slider; }
    QLabel* valueLabel(Quantity quantity) const { return m_rows[quantity].label; }
    QPushButton* defaultsButton() const { return m_defaults; }

  signals:
    void valueSharpnessChanged(int value);
    void valueDenoiseChanged(int value);
    void clickedMiscDefault();

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    struct Row {
        QSlider* slider = nullptr;
        QLabel* label = nullptr;
    };
    void onValueChangedSharpness(int value);
    void onValueChangedDenoise(int value);

    std::array<Row, QuantityCount> m_rows;
    QPushButton* m_defaults = nullptr;
};
