#pragma once
// Hue, saturation, brightness, contrast and gamma of the live image, each a
// slider with its value beside it, and a defaults button. Every value change
// of a slider, whoever made it, is passed on, so a value a setter pushes in
// reaches the camera too.
#include <QWidget>
#include <array>

#include "panels/panel.h"

class QLabel;
class QPushButton;
class QSlider;

class ZxColorPanel : public ZxPanel {
    Q_OBJECT
  public:
    explicit ZxColorPanel(QWidget* parent = nullptr);

    // A (0, 0) range keeps the range; the limits' bits are signed.
    void setHueValue(unsigned value, unsigned min, unsigned max);
    void setSatValue(unsigned value, unsigned min, unsigned max);
    void setBriValue(unsigned value, unsigned min, unsigned max);
    void setContValue(unsigned value, unsigned min, unsigned max);
    void setGammaValue(unsigned value, unsigned min, unsigned max);
    void enableHue(bool enable);
    void enableSat(bool enable);
    void enableBri(bool enable);
    void enableCont(bool enable);
    void enableGamma(bool enable);
    int getHueSliderPos() const;
    int getSatSliderPos() const;
    int getBriSliderPos() const;
    int getContSliderPos() const;
    int getGammaSliderPos() const;
    void SetHueLabel(int value);
    void SetSatLabel(int value);
    void SetBriLabel(int value);
    void SetContLabel(int value);
    void SetGammaLabel(int value);
    void enableDefBtn(bool enable);

    QSlider* slider(int quantity) const { return m_rows[quantity].slider; }
    QLabel* valueLabel(int quantity) const { return m_rows[quantity].label; }
    QPushButton* defaultsButton() const { return m_defaults; }

    enum Quantity { Hue, Sat, Bri, Cont, Gamma, QuantityCount };

  signals:
    void clickedColorDft(bool checked);
    void valueHueChanged(int value);
    void valueSatChanged(int value);
    void valueBriChanged(int value);
    void valueConChanged(int value);
    void valueGamChanged(int value);

  private slots:
    void onValueChangedHue(int value);
    void onValueChangedSat(int value);
    void onValueChangedBri(int value);
    void onValueChangedContrast(int value);
    void onValueChangedGamma(int value);

  protected:
    void initNavBar() override;
    void initGroupBox() override;

  private:
    struct Row {
        QSlider* slider = nullptr;
        QLabel* label = nullptr;
    };
    void setValue(Quantity quantity, unsigned value, unsigned min, unsigned max);
    void setLabel(Quantity quantity, int value);

    QPushButton* m_defaults = nullptr;
    std::array<Row, QuantityCount> m_rows;
};

// Shared by the panels' sliders: a (0, 0) range keeps the range, the limits'
// bits are read as signed, then the position moves (Qt clamps it).
void setSliderValue(QSlider& slider, unsigned value, unsigned min, unsigned max);
