#pragma once
// The usual exposure panel: auto exposure with its target brightness, the
// exposure time and the gain.
#include "panels/exposure/exp_sliders_panel.h"

class ZxNExpPanel : public ZxExpSlidersPanel {
    Q_OBJECT
  public:
    explicit ZxNExpPanel(QWidget* parent = nullptr);

    void enableTarget(bool on) override;
    void setTargetValue(int value, int min, int max) override;
    void setTargetLabel(int value) override;
    // Milliseconds when inMilliseconds is set, else microseconds.
    void setExpTimeLabel(unsigned time) override;
    // The gain in hundredths: 1550 reads 15.50.
    void setGainLabel(int value) override;

    QSlider* targetSlider() const { return m_target; }
    QLabel* targetLabel() const { return m_targetLabel; }

  protected:
    void addVariantRows(QGridLayout& grid) override;

  private slots:
    void onValueChangedAETgt(int value);

  private:
    QSlider* m_target = nullptr;
    QLabel* m_targetLabel = nullptr;
};
